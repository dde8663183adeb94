// The looks shared by the dropdown and context menus, whose parts are the same.
import { popoverSurface } from '../popover/styles';

export const menuContent = `z-50 min-w-48 p-1 outline-none ${popoverSurface}`;

export type MenuItemVariant = 'default' | 'destructive';

const itemBase =
  'flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-sm outline-none select-none data-[disabled]:pointer-events-none data-[disabled]:opacity-50';

const itemVariants: Record<MenuItemVariant, string> = {
  default: 'data-[highlighted]:bg-muted',
  destructive: 'text-destructive data-[highlighted]:bg-destructive/10',
};

export const menuItem = (variant: MenuItemVariant = 'default') =>
  `${itemBase} ${itemVariants[variant]}`;
