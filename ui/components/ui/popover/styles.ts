// The floating surface shared by popovers, menus and hand-made lists that float.
export const popoverSurface = 'rounded-lg border bg-popover text-popover-foreground shadow-lg';
