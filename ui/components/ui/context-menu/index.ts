// Menus opened with a right click or a long press. The item parts are the dropdown
// menu's: both menus are built from the same parts.
import { ContextMenu } from 'bits-ui';
import Content from './ContextMenuContent.svelte';

const Root = ContextMenu.Root;
const Trigger = ContextMenu.Trigger;

export { Content, Root, Trigger };
export {
  CheckboxItem,
  Group,
  GroupHeading,
  Item,
  RadioGroup,
  RadioItem,
  Separator,
  Sub,
  SubContent,
  SubTrigger,
} from '../dropdown-menu';
