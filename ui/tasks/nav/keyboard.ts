// The global key handler's decisions, kept free of the DOM so every rule can be
// checked directly: which key press does what, given what is open and focused.

export interface ShortcutAction {
  action: string;
  key: string;
  description: string;
  /** The view a "Go to" action opens. */
  view?: string;
}

const go = (action: string, key: string, label: string, view = action): ShortcutAction => ({
  action,
  key,
  description: `Go to ${label}`,
  view,
});

/** Single-key shortcuts in lookup order: the first action whose key matches wins. */
export const SHORTCUTS: readonly ShortcutAction[] = [
  { action: 'add', key: 'q', description: 'Add a task' },
  { action: 'search', key: '/', description: 'Command palette' },
  { action: 'select', key: 'x', description: 'Select tasks' },
  { action: 'help', key: '?', description: 'Keyboard shortcuts' },
  go('home', '1', 'My day'),
  go('inbox', '2', 'Inbox'),
  go('plan', '3', 'Plan'),
  go('goals', '7', 'Daily goals'),
  go('review', '8', 'Weekly review'),
  go('notes', '9', 'Notes'),
  go('dreams', '0', 'Dreams'),
  go('lists', 'l', 'Lists'),
  go('matrix', 'm', 'Priority matrix'),
  go('gantt', 'g', 'Gantt chart'),
  go('calendar', 'c', 'Calendar'),
  go('issues', 'i', 'All issues'),
  go('boards', '4', 'Boards'),
  go('stats', '5', 'Stats'),
  go('filters', '6', 'Filters & labels'),
  go('projects', 'p', 'Projects'),
  go('settings', ',', 'Settings'),
];

/** An action's key: the person's override, else the default; lower case. */
export function keyFor(action: string, overrides: Record<string, string> | undefined): string {
  const override = overrides?.[action];
  if (typeof override === 'string' && override !== '') return override.toLowerCase();
  return SHORTCUTS.find((s) => s.action === action)?.key ?? '';
}

/** A key as shown to people: upper case, a blank as "Space". */
export function showKey(key: string): string {
  return key === ' ' ? 'Space' : key.toUpperCase();
}

/** The parts of a key press the handler looks at. */
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  /** Another control already handled it. */
  defaultPrevented: boolean;
}

/** What is on screen while the key is pressed. */
export interface KeyContext {
  /** A panel, sheet, palette or dialog is open, or a menu. */
  busy: boolean;
  /** The focus is in a text field, text area, list box or editable text. */
  typing: boolean;
  selecting: boolean;
  searching: boolean;
  shortcuts: Record<string, string> | undefined;
  /** Whether a view exists in this build and is not hidden. */
  viewShown(view: string): boolean;
}

export type KeyDecision =
  | { kind: 'palette' }
  | { kind: 'sidebar' }
  | { kind: 'leave-selection' }
  | { kind: 'clear-search' }
  | { kind: 'shortcut'; action: string; view?: string };

/** The one decision for a key press, or null when the key is left alone. */
export function decideKey(press: KeyPress, ctx: KeyContext): KeyDecision | null {
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  const command = press.ctrlKey || press.metaKey;
  // The palette toggles from anywhere, even while typing or with a dialog open.
  if (command && !press.altKey && key === 'k') return { kind: 'palette' };
  if (ctx.busy || press.defaultPrevented) return null;
  if (command && !press.altKey && key === 'b') return { kind: 'sidebar' };
  if (key === 'Escape') {
    if (ctx.selecting) return { kind: 'leave-selection' };
    if (ctx.searching) return { kind: 'clear-search' };
    return null;
  }
  if (ctx.typing || command || press.altKey) return null;
  // Keys of views that are hidden or absent do nothing, and do not shadow a later action
  // that was given the same key.
  const match = SHORTCUTS.find(
    (s) => keyFor(s.action, ctx.shortcuts) === key && (!s.view || ctx.viewShown(s.view)),
  );
  if (!match) return null;
  if (match.view) return { kind: 'shortcut', action: match.action, view: match.view };
  return { kind: 'shortcut', action: match.action };
}

export type KeyAssignment =
  | { kind: 'cancel' }
  | { kind: 'error'; message: string }
  | { kind: 'set'; shortcuts: Record<string, string> };

/**
 * The settings card's rule for giving an action a new key: Escape cancels; only one
 * printable character without Ctrl, Alt or Meta; no key another listed action uses.
 * Overrides equal to their default are dropped.
 */
export function assignKey(
  action: string,
  press: Omit<KeyPress, 'defaultPrevented'>,
  shortcuts: Record<string, string> | undefined,
  listed: readonly string[],
): KeyAssignment {
  if (press.key === 'Escape') return { kind: 'cancel' };
  if (
    press.key.length !== 1 ||
    press.key.trim() === '' ||
    press.ctrlKey ||
    press.altKey ||
    press.metaKey
  ) {
    return { kind: 'error', message: 'Use a single letter, number or symbol.' };
  }
  const key = press.key.toLowerCase();
  const other = SHORTCUTS.find(
    (s) => s.action !== action && listed.includes(s.action) && keyFor(s.action, shortcuts) === key,
  );
  if (other) {
    return {
      kind: 'error',
      message: `${showKey(key)} is already used for “${other.description}”.`,
    };
  }
  const next: Record<string, string> = { ...(shortcuts ?? {}), [action]: key };
  for (const s of SHORTCUTS) {
    if (next[s.action] !== undefined && next[s.action]!.toLowerCase() === s.key)
      delete next[s.action];
  }
  return { kind: 'set', shortcuts: next };
}

/** Whether an element takes typed text, so single keys must reach it. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!target || typeof (target as Element).closest !== 'function') return false;
  const el = target as HTMLElement;
  if (el.isContentEditable) return true;
  if (el.closest('[contenteditable=""], [contenteditable="true"]')) return true;
  const tag = el.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag === 'INPUT') {
    const type = (el as HTMLInputElement).type;
    return !['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color'].includes(type);
  }
  const role = el.getAttribute('role');
  return role === 'textbox' || role === 'listbox' || role === 'combobox' || role === 'searchbox';
}
