import { describe, expect, it } from 'vitest';
import type { Settings } from '../../data/settings';
import {
  movedNavOrder,
  orderedViews,
  sidebarViews,
  startChoice,
  startChoices,
  withViewShown,
} from './nav-items';

// Stats stands for a view a later build adds: moving the ones shown must keep its place.
const BUILT = ['home', 'inbox', 'plan', 'projects', 'settings'];
const built = (id: string) => BUILT.includes(id);
const withStats = (id: string) => built(id) || id === 'stats';
const ids = (settings: Settings) => sidebarViews(settings, built).map((v) => v.id);

describe('sidebar settings', () => {
  it('lists the views that exist in sidebar order, hidden ones included', () => {
    expect(ids({})).toEqual(['home', 'inbox', 'plan']);
    expect(ids({ navOrder: ['plan'], hiddenNav: ['inbox'] })).toEqual(['plan', 'home', 'inbox']);
  });

  it('moves a view past its shown neighbour and keeps the others in place', () => {
    const down = movedNavOrder({}, built, 'home', 1)!;
    expect(orderedViews({ navOrder: down }, built, true).map((v) => v.id)).toEqual([
      'inbox',
      'home',
      'plan',
    ]);
    // Between Plan and Stats lie views this build does not show: one step still swaps them.
    const up = movedNavOrder({}, withStats, 'stats', -1)!;
    expect(sidebarViews({ navOrder: up }, withStats).map((v) => v.id)).toEqual([
      'home',
      'inbox',
      'stats',
      'plan',
    ]);
    expect(up.indexOf('gantt')).toBe(3);
    // A partial stored order is completed before the move.
    expect(ids({ navOrder: movedNavOrder({ navOrder: ['plan'] }, built, 'inbox', -1) })).toEqual([
      'plan',
      'inbox',
      'home',
    ]);
  });

  it.each([
    ['home', -1],
    ['plan', 1],
    ['gone', 1],
  ] as const)('does not move %s %i', (id, step) => {
    expect(movedNavOrder({}, built, id, step)).toBeUndefined();
  });

  it('hides and shows views; My day always stays', () => {
    expect(withViewShown({}, 'inbox', false)).toEqual(['inbox']);
    expect(withViewShown({ hiddenNav: ['inbox'] }, 'inbox', false)).toEqual(['inbox']);
    expect(withViewShown({ hiddenNav: ['inbox', 'plan'] }, 'inbox', true)).toEqual(['plan']);
    expect(withViewShown({}, 'home', false)).toEqual([]);
    const hidden = withViewShown({}, 'plan', false);
    expect(orderedViews({ hiddenNav: hidden }, built, true).map((v) => v.id)).toEqual([
      'home',
      'inbox',
    ]);
  });
});

describe('Open on', () => {
  it('offers only the views that exist', () => {
    expect(startChoices(built)).toEqual([
      { value: 'home', label: 'My day' },
      { value: 'inbox', label: 'Inbox' },
      { value: 'plan', label: 'Plan' },
    ]);
    expect(startChoices(withStats).map((c) => c.value)).toEqual(['home', 'inbox', 'plan', 'stats']);
  });

  it.each([
    [undefined, 'home'],
    ['plan', 'plan'],
    ['stats', 'home'],
    ['settings', 'home'],
  ])('marks %s as %s', (startView, marked) => {
    expect(startChoice({ startView }, startChoices(built))).toBe(marked);
  });
});
