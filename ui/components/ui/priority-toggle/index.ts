export { default as PriorityToggle } from './PriorityToggle.svelte';
export { PRIORITIES, hasPriority, priorityLook, type PriorityLook } from '../priority';
