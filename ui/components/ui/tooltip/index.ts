// A short label shown while the pointer rests on or the focus is in its trigger. Tooltips
// need a Provider above them; one per window is enough.
import { Tooltip } from 'bits-ui';
import Content from './TooltipContent.svelte';

const Provider = Tooltip.Provider;
const Root = Tooltip.Root;
const Trigger = Tooltip.Trigger;

export { Content, Provider, Root, Trigger };
