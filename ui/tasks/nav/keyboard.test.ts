import { describe, expect, it } from 'vitest';
import {
  decideKey,
  isTypingTarget,
  keyFor,
  showKey,
  type KeyContext,
  type KeyPress,
} from './keyboard';

// Views shown in these cases: teams, goals and the rest are absent.
const BUILT = ['home', 'inbox', 'plan', 'review', 'projects', 'settings'];

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  defaultPrevented: false,
  ...mods,
});

const context = (over: Partial<KeyContext> = {}): KeyContext => ({
  busy: false,
  typing: false,
  selecting: false,
  searching: false,
  shortcuts: undefined,
  viewShown: (view) => BUILT.includes(view),
  ...over,
});

describe('decideKey', () => {
  it.each([
    ['q goes to the composer', press('q'), {}, { kind: 'shortcut', action: 'add' }],
    ['upper-case Q too', press('Q'), {}, { kind: 'shortcut', action: 'add' }],
    ['/ opens the palette', press('/'), {}, { kind: 'shortcut', action: 'search' }],
    ['x toggles selection', press('x'), {}, { kind: 'shortcut', action: 'select' }],
    ['? opens the sheet', press('?'), {}, { kind: 'shortcut', action: 'help' }],
    ['1 goes home', press('1'), {}, { kind: 'shortcut', action: 'home', view: 'home' }],
    ['3 goes to Plan', press('3'), {}, { kind: 'shortcut', action: 'plan', view: 'plan' }],
    [
      'p goes to Projects',
      press('p'),
      {},
      { kind: 'shortcut', action: 'projects', view: 'projects' },
    ],
    [
      ', goes to Settings',
      press(','),
      {},
      { kind: 'shortcut', action: 'settings', view: 'settings' },
    ],
    ['4 without teams does nothing', press('4'), {}, null],
    ['7 while goals are absent does nothing', press('7'), {}, null],
    [
      '8 goes to the weekly review',
      press('8'),
      {},
      { kind: 'shortcut', action: 'review', view: 'review' },
    ],
    [
      '8 while the review is hidden does nothing',
      press('8'),
      { viewShown: (v: string) => v !== 'review' },
      null,
    ],
    [
      '2 while the Inbox is hidden does nothing',
      press('2'),
      { viewShown: (v: string) => v !== 'inbox' },
      null,
    ],
    ['an unbound key does nothing', press('z'), {}, null],
    ['typing in a field does nothing', press('q'), { typing: true }, null],
    ['a dialog keeps keys quiet', press('1'), { busy: true }, null],
    ['a key another control handled', press('1', { defaultPrevented: true }), {}, null],
    ['Ctrl with a letter is not a shortcut', press('q', { ctrlKey: true }), {}, null],
    ['Alt with a letter is not a shortcut', press('1', { altKey: true }), {}, null],
    ['Alt+Arrow is left to the task list', press('ArrowUp', { altKey: true }), {}, null],
  ] as const)('%s', (_name, key, over, expected) => {
    expect(decideKey(key, context(over as Partial<KeyContext>))).toEqual(expected);
  });

  it('toggles the palette with Ctrl K or Cmd K even while typing or with a dialog open', () => {
    for (const over of [{}, { typing: true }, { busy: true }]) {
      expect(decideKey(press('k', { ctrlKey: true }), context(over))).toEqual({ kind: 'palette' });
      expect(decideKey(press('K', { metaKey: true }), context(over))).toEqual({ kind: 'palette' });
    }
  });

  it('toggles the sidebar with Ctrl B, but not under a dialog', () => {
    expect(decideKey(press('b', { ctrlKey: true }), context())).toEqual({ kind: 'sidebar' });
    expect(decideKey(press('b', { ctrlKey: true }), context({ busy: true }))).toBeNull();
    expect(decideKey(press('b'), context())).toBeNull();
  });

  it('Escape leaves selection mode first, then clears the search', () => {
    const both = context({ selecting: true, searching: true });
    expect(decideKey(press('Escape'), both)).toEqual({ kind: 'leave-selection' });
    expect(decideKey(press('Escape'), context({ searching: true }))).toEqual({
      kind: 'clear-search',
    });
    expect(decideKey(press('Escape'), context())).toBeNull();
    expect(decideKey(press('Escape'), context({ searching: true, busy: true }))).toBeNull();
  });

  it('follows overrides: with add on "a", q does nothing and a adds', () => {
    const shortcuts = { add: 'a' };
    expect(decideKey(press('q'), context({ shortcuts }))).toBeNull();
    expect(decideKey(press('a'), context({ shortcuts }))).toEqual({
      kind: 'shortcut',
      action: 'add',
    });
    expect(keyFor('add', shortcuts)).toBe('a');
  });

  it('gives a shared key to the first action in table order', () => {
    // "help" is moved onto "1": help comes before home in the table.
    const shortcuts = { help: '1' };
    expect(decideKey(press('1'), context({ shortcuts }))).toEqual({
      kind: 'shortcut',
      action: 'help',
    });
    // Boards is absent, so its "4" does not shadow Settings moved onto it.
    expect(decideKey(press('4'), context({ shortcuts: { settings: '4' } }))).toEqual({
      kind: 'shortcut',
      action: 'settings',
      view: 'settings',
    });
    // An upper-case override compares in lower case.
    expect(decideKey(press('h'), context({ shortcuts: { home: 'H' } }))).toEqual({
      kind: 'shortcut',
      action: 'home',
      view: 'home',
    });
  });
});

describe('keys shown', () => {
  it('upper-cases and names the blank', () => {
    expect([showKey('q'), showKey(','), showKey(' ')]).toEqual(['Q', ',', 'Space']);
  });
});

describe('isTypingTarget', () => {
  it.each([
    ['<input type="text">', true],
    ['<input type="search">', true],
    ['<input type="checkbox">', false],
    ['<textarea></textarea>', true],
    ['<div contenteditable="true"></div>', true],
    ['<div role="listbox"></div>', true],
    ['<button>Go</button>', false],
    ['<div></div>', false],
  ])('%s → %s', (html, expected) => {
    const host = document.createElement('div');
    host.innerHTML = html;
    document.body.append(host);
    expect(isTypingTarget(host.firstElementChild)).toBe(expected);
    host.remove();
  });
});
