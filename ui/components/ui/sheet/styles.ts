// Panels that slide in at the window's right edge over a light backdrop.
export const sheetOverlay = 'fixed inset-0 z-40 bg-black/20';

export const sheetSurface =
  'fixed inset-y-0 right-0 z-40 flex w-[min(30rem,100vw)] flex-col border-l bg-background shadow-2xl outline-none';
