import { describe, expect, it } from 'vitest';
import { monthCalendar } from '../components/pickers/month-calendar';
import { overlays, pageOf, pages, prefetchList, prefetchOrder, signIn } from './lazy-parts';

describe('lazy parts', () => {
  it('idle time fetches every part once, so none waits when first opened', () => {
    const parts = [...Object.values(pages), ...Object.values(overlays), signIn, monthCalendar];
    expect(new Set(prefetchOrder)).toEqual(new Set(parts));
    expect(prefetchOrder).toHaveLength(parts.length);
  });

  it('leaves the pages of views that are off to the moment they are opened', () => {
    const list = prefetchList((view) => view !== 'notes' && view !== 'stats');
    expect(list).not.toContain(pages.notes);
    expect(list).not.toContain(pages.stats);
    expect(list).toEqual(prefetchOrder.filter((m) => m !== pages.notes && m !== pages.stats));
  });

  it.each([
    ['stats', false, pages.stats],
    ['project', false, pages.project],
    ['settings', false, pages.settings],
    ['home', false, undefined],
    ['home', true, pages.search],
    ['stats', true, pages.search],
    // Names that are not views never reach into the object's prototype.
    ['constructor', false, undefined],
  ])('the page of view %s (searching: %s)', (view, searching, expected) => {
    expect(pageOf(view, searching)).toBe(expected);
  });
});
