// Tab inside a full-window layer: the focus goes round its enabled buttons and never
// reaches the page underneath.
export function keepTabWithin(event: KeyboardEvent, layer: HTMLElement | null | undefined): void {
  if (event.key !== 'Tab' || !layer) return;
  const buttons = [...layer.querySelectorAll<HTMLElement>('button:not([disabled])')];
  const first = buttons[0];
  const last = buttons.at(-1);
  if (!first || !last) return;
  const at = document.activeElement;
  if (event.shiftKey && (at === first || !layer.contains(at))) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (at === last || !layer.contains(at))) {
    event.preventDefault();
    first.focus();
  }
}
