// Menus opened from a button. The item parts work inside the context menu too.
import { DropdownMenu } from 'bits-ui';
import CheckboxItem from './DropdownMenuCheckboxItem.svelte';
import Content from './DropdownMenuContent.svelte';
import GroupHeading from './DropdownMenuGroupHeading.svelte';
import Item from './DropdownMenuItem.svelte';
import RadioItem from './DropdownMenuRadioItem.svelte';
import Separator from './DropdownMenuSeparator.svelte';
import SubContent from './DropdownMenuSubContent.svelte';
import SubTrigger from './DropdownMenuSubTrigger.svelte';

const Root = DropdownMenu.Root;
const Trigger = DropdownMenu.Trigger;
const Group = DropdownMenu.Group;
const RadioGroup = DropdownMenu.RadioGroup;
const Sub = DropdownMenu.Sub;

export {
  CheckboxItem,
  Content,
  Group,
  GroupHeading,
  Item,
  RadioGroup,
  RadioItem,
  Root,
  Separator,
  Sub,
  SubContent,
  SubTrigger,
  Trigger,
};
export { menuContent, menuItem, type MenuItemVariant } from './styles';
