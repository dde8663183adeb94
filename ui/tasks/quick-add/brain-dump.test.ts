import { describe, expect, it } from 'vitest';
import { cleanLine, planBrainDump } from './brain-dump';

describe('Brain dump lines', () => {
  it.each([
    ['  - Buy milk', 'Buy milk'],
    ['* [ ] Call mum', 'Call mum'],
    ['• [x] done thing ', 'done thing'],
    ['– [X]Book dentist', 'Book dentist'],
    ['12. Pay rent', 'Pay rent'],
    ['3) [] Plan', 'Plan'],
    ['-', ''],
    ['[ ]', ''],
    ['2026 plan', '2026 plan'],
    ['-5 degrees', '5 degrees'],
  ])('%j is %j', (line, clean) => {
    expect(cleanLine(line)).toBe(clean);
  });

  it('drops empty lines, keeps 100 and dates undated lines today when asked', () => {
    const text = ['Call the bank tomorrow p1', '', '   ', '- Book dentist'].join('\n');
    const off = planBrainDump(text, '2026-12-14', false);
    expect(off.tasks.map((t) => [t.title, t.dueDate, t.priority])).toEqual([
      ['Call the bank', '2026-12-15', 1],
      ['Book dentist', null, 4],
    ]);
    expect(planBrainDump(text, '2026-12-14', true).tasks[1]!.dueDate).toBe('2026-12-14');
    const many = planBrainDump(
      Array.from({ length: 103 }, (_, i) => `t${i}`).join('\r\n'),
      '2026-12-14',
      false,
    );
    expect(many.tasks).toHaveLength(100);
    expect(many.leftOut).toBe(3);
  });
});
