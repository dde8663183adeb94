import { describe, expect, it } from 'vitest';
import type { Settings } from './settings';
import type { ClientStore, SiteFeatures } from './store';
import { viewAllowed } from './views';

// Only the presence of the notes sub-store matters to these views.
const withNotes = { notes: {} } as unknown as ClientStore;
const withoutNotes = {} as unknown as ClientStore;

describe('the growth pages', () => {
  it.each<[string, string, Settings, SiteFeatures | undefined, ClientStore, boolean]>([
    ['notes off by default', 'notes', {}, undefined, withNotes, false],
    ['notes switched on', 'notes', { notes: true }, undefined, withNotes, true],
    ['notes off on the site', 'notes', { notes: true }, { notes: false }, withNotes, false],
    ['notes without a notes store', 'notes', { notes: true }, undefined, withoutNotes, false],
    ['lists switched on', 'lists', { lists: true }, {}, withNotes, true],
    ['lists off on the site', 'lists', { lists: true }, { lists: false }, withNotes, false],
    ['dreams switched on', 'dreams', { dreams: true }, undefined, withNotes, true],
    ['dreams through the practice', 'dreams', { loa: { on: true } }, undefined, withNotes, true],
    [
      'dreams off on the site',
      'dreams',
      { loa: { on: true } },
      { dreams: false },
      withNotes,
      false,
    ],
    [
      'another page off leaves dreams',
      'dreams',
      { dreams: true },
      { notes: false },
      withNotes,
      true,
    ],
  ])('%s', (_name, view, settings, features, store, allowed) => {
    expect(viewAllowed(view, features, settings, store)).toBe(allowed);
  });
});
