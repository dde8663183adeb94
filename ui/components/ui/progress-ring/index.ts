export { default as ProgressRing } from './ProgressRing.svelte';
