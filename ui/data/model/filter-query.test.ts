import { describe, expect, it } from 'vitest';
import type { Project, Task } from '../records';
import { compileFilter, filterTasks, parseFilter, type FilterContext } from './filter-query';
import { makeTask } from './test-records';

const TODAY = '2026-03-10';

const task = (id: string, fields: Partial<Task> = {}): Task => makeTask({ id, ...fields });

const PROJECTS: Project[] = [
  { id: 'inbox', name: 'Inbox', color: '#999', isInbox: true },
  { id: 'home', name: 'Home', color: '#f00', isInbox: false },
  { id: 'eng', name: 'Engine Room', color: '#0f0', isInbox: false, key: 'ENG', workspaceId: 'w' },
];

// One small world: each task is there for a rule below.
const TASKS: Task[] = [
  task('work-soon', { labels: ['Work'], dueDate: '2026-03-12', priority: 1 }),
  task('work-done', {
    labels: ['work'],
    dueDate: '2026-03-12',
    completedAt: '2026-03-09T10:00:00.000Z',
  }),
  task('overdue-p2', { dueDate: '2026-03-01', priority: 2 }),
  task('overdue-done', {
    dueDate: '2026-03-01',
    priority: 2,
    completedAt: '2026-03-02T10:00:00.000Z',
  }),
  task('today', { dueDate: TODAY, priority: 3 }),
  task('tomorrow', { dueDate: '2026-03-11' }),
  task('day-seven', { dueDate: '2026-03-17' }),
  task('day-eight', { dueDate: '2026-03-18' }),
  task('home-report', {
    projectId: 'home',
    title: 'Write the weekly report',
    labels: ['home'],
    recurrence: 'weekly',
  }),
  task('home-other', { projectId: 'home', title: 'Weekly chores', description: 'a report' }),
  task('issue-1', {
    projectId: 'eng',
    issueKey: 'ENG-1',
    type: 'epic',
    title: 'Launch',
    statusId: 's-todo',
    assigneeId: 'me',
    points: 5,
    sprintId: 'sp1',
  }),
  task('issue-2', {
    projectId: 'eng',
    issueKey: 'ENG-2',
    type: 'bug',
    statusId: 's-review',
    assigneeId: 'u2',
    points: 3,
    epicId: 'issue-1',
  }),
  task('issue-3', {
    projectId: 'eng',
    issueKey: 'ENG-3',
    statusId: 's-doing',
    completedAt: '2026-03-09T10:00:00.000Z',
    sprintId: 'sp2',
  }),
];

const CTX: FilterContext = {
  today: TODAY,
  projects: PROJECTS,
  userId: 'me',
  board: {
    statuses: [
      { id: 's-todo', name: 'To do', category: 'todo' },
      { id: 's-review', name: 'In   Review', category: 'doing' },
      { id: 's-doing', name: 'Doing', category: 'doing' },
    ],
    members: [
      { id: 'me', name: 'Ada Lovelace', email: 'ada@example.com' },
      { id: 'u2', name: 'Grace Brewster', email: 'grace@example.com' },
    ],
    tasks: TASKS.filter((t) => t.projectId === 'eng'),
    sprints: [
      { id: 'sp1', name: 'Sprint One', state: 'active' },
      { id: 'sp2', name: 'Sprint Two', state: 'closed' },
    ],
  },
};

const ids = (query: string, ctx: FilterContext = CTX) =>
  filterTasks(query, TASKS, ctx)
    .map((t) => t.id)
    .sort();

describe('filter language', () => {
  const personal = TASKS.filter((t) => t.projectId !== 'eng').map((t) => t.id);
  const cases: [string, string[]][] = [
    // keywords and their spellings
    ['today', ['today']],
    ['TOMORROW', ['tomorrow']],
    ['overdue', ['overdue-p2']],
    ['7days', ['day-seven', 'today', 'tomorrow', 'work-done', 'work-soon']],
    ['week', ['day-seven', 'today', 'tomorrow', 'work-done', 'work-soon']],
    ['3 days', ['day-seven', 'today', 'tomorrow', 'work-done', 'work-soon']],
    ['30 Days', ['day-seven', 'today', 'tomorrow', 'work-done', 'work-soon']],
    ['1 day & open', ['day-seven', 'today', 'tomorrow', 'work-soon']],
    ['no date & !done', ['home-other', 'home-report', 'issue-1', 'issue-2']],
    ['No   Date & p4 & @home', ['home-other', 'home-report']],
    ['"no date" & @home', ['home-other', 'home-report']],
    ['done', ['issue-3', 'overdue-done', 'work-done']],
    ['completed', ['issue-3', 'overdue-done', 'work-done']],
    ['recurring', ['home-report']],
    ['assigned', ['issue-1']],
    ['unestimated & @eng', ['issue-3']],
    // priority, labels, projects, words
    ['p1', ['work-soon']],
    ['p2', ['overdue-done', 'overdue-p2']],
    ['#WORK', ['work-done', 'work-soon']],
    ['#work & 7 days & !done', ['work-soon']],
    ['@Home', ['home-other', 'home-report']],
    ['@eng', ['issue-1', 'issue-2', 'issue-3']],
    ['@engine_room & p4', ['issue-1', 'issue-2', 'issue-3']],
    ['@nowhere', []],
    ['REPORT', ['home-other', 'home-report']],
    ['"weekly report" @home', ['home-report']],
    ['"Weekly  chores"', []],
    // or, not, and
    ['p1 | p2 overdue', ['overdue-p2', 'work-soon']],
    ['p1 | ', ['work-soon']],
    ['today|tomorrow', ['today', 'tomorrow']],
    ['p3&today', ['today']],
    ['3 & days', []],
    // workspace fields
    ['type:epic', ['issue-1']],
    ['TYPE=Bug', ['issue-2']],
    ['type:task & @home', ['home-other', 'home-report']],
    ['status:todo', ['issue-1']],
    ['status:doing', ['issue-2']],
    ['status:done', ['issue-3']],
    ['status:"in review"', ['issue-2']],
    ['status:review', []],
    ['assignee:me', ['issue-1']],
    ['assignee:grace', ['issue-2']],
    ['assignee:ADA@example.com', ['issue-1']],
    ['assignee:unassigned & @eng', ['issue-3']],
    ['assignee:none & @eng', ['issue-3']],
    ['epic:eng-1', ['issue-1', 'issue-2']],
    ['epic:launch', ['issue-1', 'issue-2']],
    ['epic:none & @eng', ['issue-1', 'issue-3']],
    ['sprint:active', ['issue-1']],
    ['sprint:backlog & @eng', ['issue-2']],
    ['sprint:"sprint  two"', ['issue-3']],
    ['key:ENG-2', ['issue-2']],
    ['points:3', ['issue-2']],
    ['points=5', ['issue-1']],
    ['points>3', ['issue-1']],
    ['points>=3', ['issue-1', 'issue-2']],
    ['points<5', ['issue-2']],
    ['points<=2', []],
    ['!points>3 & @eng', ['issue-2', 'issue-3']],
  ];
  it.each(cases)('%j', (query, expected) => {
    expect(ids(query)).toEqual([...expected].sort());
  });

  it('reads a point count that is not a number as a word', () => {
    const words = [task('w', { title: 'Set points>abc here', points: 9 })];
    expect(filterTasks('points>abc', words, CTX).map((t) => t.id)).toEqual(['w']);
    expect(parseFilter('points>abc')[0]![0]!.term).toEqual({ kind: 'word', text: 'points>abc' });
  });

  it('matches tasks without the label, unlabelled ones included, for a negated label', () => {
    expect(ids('!#work')).toEqual(
      TASKS.filter((t) => !t.id.startsWith('work'))
        .map((t) => t.id)
        .sort(),
    );
  });

  it('gives the workspace fields nothing to match without board data', () => {
    const alone = { today: TODAY, projects: PROJECTS, userId: 'me' };
    for (const query of [
      'status:todo',
      'status:doing',
      'assignee:ada',
      'epic:launch',
      'sprint:active',
    ]) {
      expect(ids(query, alone), query).toEqual([]);
    }
    // Fields the task carries itself still read without a board.
    expect(ids('key:eng-1', alone)).toEqual(['issue-1']);
    expect(ids('type:task', alone)).toEqual(personal.concat('issue-3').sort());
  });

  it.each(['', '   ', '|', ' | & ', '&&', '!', '! | !'])(
    'treats %j as invalid, matching nothing',
    (query) => {
      const filter = compileFilter(query, CTX);
      expect(filter.valid).toBe(false);
      expect(TASKS.some(filter.test)).toBe(false);
      expect(filterTasks(query, TASKS, CTX)).toEqual([]);
    },
  );

  it('keeps "|" and "&" inside quotes as text, and an unclosed quote runs to the end', () => {
    const odd = [task('a', { title: 'R&D | ops' }), task('b', { title: 'R and D' })];
    expect(filterTasks('"r&d | ops"', odd, CTX).map((t) => t.id)).toEqual(['a']);
    expect(filterTasks('"r&d | o', odd, CTX).map((t) => t.id)).toEqual(['a']);
  });

  it('reads a quoted number and "days" as words, not the seven-day window', () => {
    expect(
      parseFilter('"3" days')
        .flat()
        .map((c) => c.term.kind),
    ).toEqual(['word', 'word']);
    expect(parseFilter('!3 days')).toEqual([
      [{ negated: true, term: { kind: 'keyword', keyword: '7days' } }],
    ]);
  });
});
