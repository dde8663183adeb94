import { describe, expect, it } from 'vitest';
import { reorderPositions } from './reorder';

describe('manual order', () => {
  const list = (...positions: (number | undefined)[]) =>
    positions.map((position, i) => ({ id: String.fromCharCode(97 + i), position }));

  it.each([
    { name: 'to the front', l: list(1024, 2048, 3072), id: 'c', to: 0, out: [['c', 0]] },
    { name: 'to the end', l: list(1024, 2048, 3072), id: 'a', to: 3, out: [['a', 4096]] },
    { name: 'between two', l: list(1024, 2048, 3072), id: 'c', to: 1, out: [['c', 1536]] },
    {
      name: 'no room renumbers and saves only changes',
      l: list(5, 5.0000005, 9),
      id: 'c',
      to: 1,
      out: [
        ['a', 1024],
        ['c', 2048],
        ['b', 3072],
      ],
    },
    {
      name: 'equal positions renumber',
      l: list(undefined, undefined),
      id: 'b',
      to: 0,
      out: [
        ['b', 1024],
        ['a', 2048],
      ],
    },
  ])('$name', ({ l, id, to, out }) => {
    expect(reorderPositions(l, id, to)?.map((c) => [c.id, c.position])).toEqual(out);
  });

  it('changes nothing for the same place or an unknown task', () => {
    const l = list(1024, 2048, 3072);
    expect(reorderPositions(l, 'b', 1)).toBeUndefined();
    expect(reorderPositions(l, 'b', 2)).toBeUndefined();
    expect(reorderPositions(l, 'z', 0)).toBeUndefined();
  });
});
