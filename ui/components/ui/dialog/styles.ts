// Centred dialogs: a dimmed, slightly blurred backdrop and a card in the middle.
export const dialogOverlay = 'fixed inset-0 z-50 bg-black/40 backdrop-blur-[2px]';

export const dialogSurface =
  'fixed top-1/2 left-1/2 z-50 w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-xl border bg-popover p-6 text-popover-foreground shadow-xl';
