import { mount } from 'svelte';
import './app.css';
import AppBootstrap from './data/AppBootstrap.svelte';

const target = document.getElementById('app');
if (!target) throw new Error('the page has no #app element');

mount(AppBootstrap, {
  target,
  props: { chrome: 'windows', client: 'windows', version: '1.6.2' },
});
