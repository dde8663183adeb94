// Properties of the filter language over generated tasks and queries: a negated term
// matches exactly the tasks its term does not, and "a | b" is the union of a and b.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { Project, Task } from '../records';
import { compileFilter, type FilterContext } from './filter-query';

const TODAY = '2026-03-10';
const DAYS = [null, '2026-03-01', '2026-03-09', TODAY, '2026-03-11', '2026-03-17', '2026-03-18'];
const LABELS = ['work', 'Work', 'home', 'errand'];
const PROJECTS: Project[] = [
  { id: 'inbox', name: 'Inbox', color: '#999', isInbox: true },
  { id: 'home', name: 'Home', color: '#f00', isInbox: false },
  { id: 'eng', name: 'Engine', color: '#0f0', isInbox: false, key: 'ENG' },
];

const CTX: FilterContext = {
  today: TODAY,
  projects: PROJECTS,
  userId: 'me',
  board: {
    statuses: [
      { id: 's1', name: 'To do', category: 'todo' },
      { id: 's2', name: 'Review', category: 'doing' },
    ],
    members: [
      { id: 'me', name: 'Ada' },
      { id: 'u2', name: 'Grace' },
    ],
    tasks: [],
    sprints: [{ id: 'sp1', name: 'One', state: 'active' }],
  },
};

const taskArb: fc.Arbitrary<Task> = fc
  .record({
    id: fc.uuid(),
    projectId: fc.constantFrom('inbox', 'home', 'eng'),
    title: fc.constantFrom('Pay rent', 'weekly report', 'Call bank', 'R&D notes', ''),
    description: fc.constantFrom('', 'about rent', 'report due'),
    priority: fc.integer({ min: 1, max: 4 }),
    dueDate: fc.constantFrom(...DAYS),
    labels: fc.subarray(LABELS),
    completedAt: fc.constantFrom(null, '2026-03-09T10:00:00.000Z'),
    recurrence: fc.constantFrom(null, 'daily'),
    type: fc.constantFrom(undefined, 'bug', 'epic'),
    statusId: fc.constantFrom(undefined, 's1', 's2'),
    assigneeId: fc.constantFrom(undefined, null, 'me', 'u2'),
    sprintId: fc.constantFrom(undefined, 'sp1'),
    points: fc.constantFrom(undefined, null, 0, 3, 8),
    issueKey: fc.constantFrom(undefined, 'ENG-1'),
  })
  .map((fields) => ({
    startDate: null,
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
    parentId: null,
    sectionId: null,
    remindAt: null,
    seriesId: null,
    ...fields,
  }));

/** One term of every kind, near misses included; "!" is added by the properties. */
const termArb = fc.constantFrom(
  'today',
  'tomorrow',
  'overdue',
  '3 days',
  'week',
  'no date',
  'done',
  'open',
  'recurring',
  'assigned',
  'unestimated',
  'p1',
  'p4',
  '#work',
  '#errand',
  '@home',
  '@eng',
  'rent',
  '"weekly report"',
  '"r&d"',
  'type:bug',
  'status:doing',
  'status:"to do"',
  'assignee:me',
  'assignee:none',
  'epic:none',
  'sprint:active',
  'key:eng-1',
  'points>3',
  'points<=3',
  'points>abc',
);

const queryArb = fc
  .array(fc.tuple(fc.boolean(), termArb), { minLength: 0, maxLength: 3 })
  .chain((terms) =>
    fc
      .constantFrom(' ', ' & ', '&')
      .map((sep) => terms.map(([not, term]) => (not ? `!${term}` : term)).join(sep)),
  );

describe('filter language properties', () => {
  it('a negated term matches exactly the tasks the term does not', () => {
    fc.assert(
      fc.property(termArb, fc.array(taskArb, { maxLength: 12 }), (term, tasks) => {
        const plain = compileFilter(term, CTX);
        const negated = compileFilter(`!${term}`, CTX);
        expect(plain.valid && negated.valid).toBe(true);
        for (const task of tasks) expect(negated.test(task)).toBe(!plain.test(task));
      }),
    );
  });

  it('"a | b" matches the union of what a and b match', () => {
    fc.assert(
      fc.property(queryArb, queryArb, fc.array(taskArb, { maxLength: 12 }), (a, b, tasks) => {
        const either = compileFilter(`${a} | ${b}`, CTX);
        const left = compileFilter(a, CTX);
        const right = compileFilter(b, CTX);
        expect(either.valid).toBe(left.valid || right.valid);
        for (const task of tasks) {
          const inLeft = left.valid && left.test(task);
          const inRight = right.valid && right.test(task);
          expect(either.test(task)).toBe(inLeft || inRight);
        }
      }),
    );
  });
});
