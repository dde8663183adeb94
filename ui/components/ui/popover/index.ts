import { Popover } from 'bits-ui';
import Content from './PopoverContent.svelte';

const Root = Popover.Root;
const Trigger = Popover.Trigger;
const Close = Popover.Close;

export { Close, Content, Root, Trigger };
export { popoverSurface } from './styles';
