import { mount } from 'svelte';
import './app.css';
import AppBootstrap from './app/AppBootstrap.svelte';
import { desktopHost } from './data/host';
import { applySettings, initialSettings } from './data/settings';

// Start-up steps are marked for the desktop benchmark (the host prints them when asked to).
performance.mark('vantle-module-start');
const target = document.getElementById('app');
if (!target) throw new Error('the page has no #app element');

// The desktop window paints in software, which draws shadows crisp (app.css).
if (desktopHost()) document.documentElement.dataset.paint = 'software';

// Apply the last settings before the first paint, so a light theme or a custom
// accent does not flash the defaults while the store loads.
applySettings(initialSettings(), window.matchMedia('(prefers-color-scheme: dark)').matches);

mount(AppBootstrap, {
  target,
  props: { chrome: 'windows', client: 'windows', version: __VANTLE_VERSION__ },
});
performance.mark('vantle-mounted');
