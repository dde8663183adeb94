import { describe, expect, it } from 'vitest';
import { makeTask } from '../../data/model/test-records';
import { labelSummary, QUICK_FILTERS, savedFilters, shownEntry, withFilter } from './filters';

const done = '2026-03-01T10:00:00.000Z';

describe('labelSummary', () => {
  it('merges labels across case under the first form met, counting open and total', () => {
    const summary = labelSummary([
      makeTask({ labels: ['Work'] }),
      makeTask({ labels: ['work', 'home'], completedAt: done }),
      makeTask({ labels: ['WORK', 'errand'] }),
      makeTask({ labels: ['home', 'Home'] }),
      makeTask({ labels: ['alpha'], completedAt: done }),
      makeTask({ labels: [] }),
    ]);
    expect(summary).toEqual([
      { name: 'Work', open: 2, total: 3 },
      { name: 'errand', open: 1, total: 1 },
      { name: 'home', open: 1, total: 2 },
      { name: 'alpha', open: 0, total: 1 },
    ]);
  });
});

describe('saved filters', () => {
  const a = { id: 'a', name: 'Work', query: '#work', color: '#111111', pinned: true };

  it('saves trimmed, replacing the same id in place and keeping its other fields, else appending', () => {
    const b = { id: 'b', name: 'B', query: 'p1', color: '#222222' };
    const edited = withFilter([a, b], {
      id: 'a',
      name: '  Job  ',
      query: ' #job ',
      color: '#333333',
    });
    expect(edited).toEqual([
      { id: 'a', name: 'Job', query: '#job', color: '#333333', pinned: true },
      b,
    ]);
    const added = withFilter([a], {
      id: 'c',
      name: 'x'.repeat(70),
      query: 'today',
      color: '#444444',
    });
    expect(added.map((f) => f.id)).toEqual(['a', 'c']);
    expect(added[1]!.name).toHaveLength(60);
  });

  it('reads only well-formed entries from the settings, with the default colour', () => {
    expect(savedFilters([{ id: 'x', query: 'p1' }, { name: 'no id' }, null, 7])).toEqual([
      { id: 'x', name: '', query: 'p1', color: '#8b5cf6' },
    ]);
    expect(savedFilters('nonsense')).toEqual([]);
  });

  it('shows the chosen entry while it exists, else the first saved filter, else "Urgent"', () => {
    const saved = savedFilters([a]);
    const labels = [{ name: 'Home', open: 1, total: 1 }];
    const title = (...args: Parameters<typeof shownEntry>) => shownEntry(...args).title;
    expect(title(undefined, [], labels)).toBe('Urgent');
    expect(shownEntry(undefined, [], labels).saved).toBeUndefined();
    expect(title(undefined, saved, labels)).toBe('Work');
    expect(shownEntry(undefined, saved, labels).saved?.id).toBe('a');
    expect(title({ kind: 'filter', id: 'preset-week' }, saved, labels)).toBe('Next 7 days');
    expect(shownEntry({ kind: 'label', name: 'home' }, saved, labels)).toMatchObject({
      title: '#Home',
      query: '#Home',
    });
    // A deleted filter or a label no task carries any more falls back.
    expect(title({ kind: 'filter', id: 'gone' }, saved, labels)).toBe('Work');
    expect(title({ kind: 'label', name: 'gone' }, [], labels)).toBe('Urgent');
    expect(QUICK_FILTERS.map((f) => f.query)).toEqual([
      'p1 & open',
      'overdue',
      '7 days & open',
      'no date & open',
    ]);
  });
});
