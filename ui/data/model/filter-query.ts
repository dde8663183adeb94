// The filter language of saved filters and the issues table: alternatives joined by "|",
// each a run of terms joined by whitespace or "&", a term negated by a leading "!".
// Queries are read by a tokenizer (quotes, separators, the "3 days" and "no date"
// phrases) and a parser into a plain tree; matching walks the tree.
import { addDays } from './dates';
import { findProjectsByName } from './names';
import type { DayKey, Project, Task } from '../records';

export type StatusCategory = 'todo' | 'doing' | 'done';

/** The parts of a board the workspace fields read; absent outside workspaces. */
export interface FilterBoard {
  statuses: readonly { id: string; name: string; category: StatusCategory }[];
  members: readonly { id: string; name: string; email?: string }[];
  /** Every issue of the board, where epics are looked up. */
  tasks: readonly Task[];
  sprints?: readonly { id: string; name: string; state: string }[];
}

export interface FilterContext {
  today: DayKey;
  projects: readonly Project[];
  userId?: string | null;
  board?: FilterBoard;
}

export const FIELD_NAMES = [
  'type',
  'status',
  'assignee',
  'epic',
  'sprint',
  'key',
  'points',
] as const;
export type FieldName = (typeof FIELD_NAMES)[number];
export type FieldOp = ':' | '=' | '>' | '<' | '>=' | '<=';

export const KEYWORDS = [
  'today',
  'tomorrow',
  'overdue',
  '7days',
  'week',
  'nodate',
  'done',
  'completed',
  'open',
  'recurring',
  'assigned',
  'unestimated',
] as const;
export type Keyword = (typeof KEYWORDS)[number];

export type Term =
  | { kind: 'field'; field: FieldName; op: FieldOp; value: string }
  | { kind: 'points'; op: FieldOp; value: number }
  | { kind: 'keyword'; keyword: Keyword }
  | { kind: 'priority'; priority: number }
  | { kind: 'label'; name: string }
  | { kind: 'project'; name: string }
  | { kind: 'word'; text: string };

export interface Condition {
  negated: boolean;
  term: Term;
}

/** Alternatives (or) of conditions (and). */
export type FilterTree = Condition[][];

export interface CompiledFilter {
  valid: boolean;
  test(task: Task): boolean;
}

// ---- Tokenizer ------------------------------------------------------------------------

interface Token {
  text: string;
  /** Whether only whitespace (no "&") separates this token from the one before. */
  spaced: boolean;
  quoted: boolean;
}

/**
 * Splits a query into alternatives of raw tokens. Text in double quotes is one piece of
 * a token, its spaces, "&" and "|" included; an unclosed quote runs to the end.
 */
export function tokenize(query: string): Token[][] {
  const alternatives: Token[][] = [[]];
  let text = '';
  let quoted = false;
  let inToken = false;
  let separator: 'none' | 'space' | 'and' = 'none';
  const end = () => {
    if (inToken) alternatives.at(-1)!.push({ text, spaced: separator === 'space', quoted });
    text = '';
    quoted = false;
    inToken = false;
    separator = 'none';
  };
  for (let i = 0; i < query.length; i++) {
    const ch = query[i]!;
    if (ch === '"') {
      const close = query.indexOf('"', i + 1);
      const stop = close === -1 ? query.length : close;
      text += query.slice(i + 1, stop);
      quoted = true;
      inToken = true;
      i = stop;
    } else if (ch === '|') {
      end();
      alternatives.push([]);
    } else if (ch === '&' || /\s/.test(ch)) {
      if (inToken) end();
      if (ch === '&') separator = 'and';
      else if (separator === 'none') separator = 'space';
    } else {
      text += ch;
      inToken = true;
    }
  }
  end();
  return alternatives;
}

const NUMBER = /^\d+(\.\d+)?$/;

/**
 * Joins the two-word phrases: any number then "day"/"days" is the seven-day window, "no"
 * then "date" is "nodate". Only whitespace may stand between the words, and neither may
 * be quoted; a "!" before the first word negates the phrase.
 */
function joinPhrases(tokens: Token[]): string[] {
  const out: string[] = [];
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i]!;
    const next = tokens[i + 1];
    if (next && next.spaced && !token.quoted && !next.quoted) {
      const bang = token.text.startsWith('!') ? '!' : '';
      const first = token.text.slice(bang.length).toLowerCase();
      const second = next.text.toLowerCase();
      if (NUMBER.test(first) && (second === 'day' || second === 'days')) {
        out.push(`${bang}7days`);
        i++;
        continue;
      }
      if (first === 'no' && second === 'date') {
        out.push(`${bang}nodate`);
        i++;
        continue;
      }
    }
    out.push(token.text);
  }
  return out;
}

// ---- Parser ---------------------------------------------------------------------------

const FIELD_TERM = /^(type|status|assignee|epic|sprint|key|points)(>=|<=|:|=|>|<)(.*)$/s;

/** Lower case, whitespace runs to one space, trimmed. */
export function normaliseValue(text: string): string {
  return text.toLowerCase().replace(/\s+/g, ' ').trim();
}

/** Reads one term's text (already without its "!") into a term, or undefined when empty. */
export function parseTerm(raw: string): Term | undefined {
  const text = raw.trim().toLowerCase();
  if (!text) return undefined;
  const field = FIELD_TERM.exec(text);
  if (field) {
    const name = field[1] as FieldName;
    const op = field[2] as FieldOp;
    const value = normaliseValue(field[3]!);
    if (name !== 'points') return { kind: 'field', field: name, op, value };
    if (NUMBER.test(value)) return { kind: 'points', op, value: Number(value) };
  }
  const bare = text.replace(/\s+/g, '');
  if ((KEYWORDS as readonly string[]).includes(bare)) {
    return { kind: 'keyword', keyword: bare as Keyword };
  }
  const priority = /^p([1-4])$/.exec(text);
  if (priority) return { kind: 'priority', priority: Number(priority[1]) };
  if (text.length > 1 && text.startsWith('#')) return { kind: 'label', name: text.slice(1) };
  if (text.length > 1 && text.startsWith('@')) return { kind: 'project', name: text.slice(1) };
  return { kind: 'word', text };
}

/** The query as alternatives of conditions; alternatives without terms are dropped. */
export function parseFilter(query: string): FilterTree {
  const tree: FilterTree = [];
  for (const tokens of tokenize(query)) {
    const conditions: Condition[] = [];
    for (const piece of joinPhrases(tokens)) {
      const trimmed = piece.trim();
      const negated = trimmed.startsWith('!');
      const term = parseTerm(negated ? trimmed.slice(1) : trimmed);
      if (term) conditions.push({ negated, term });
    }
    if (conditions.length > 0) tree.push(conditions);
  }
  return tree;
}

// ---- Matching -------------------------------------------------------------------------

function compare(op: FieldOp, have: number, want: number): boolean {
  switch (op) {
    case '>':
      return have > want;
    case '<':
      return have < want;
    case '>=':
      return have >= want;
    case '<=':
      return have <= want;
    default:
      return have === want;
  }
}

/** The issue category: done when completed, else its status's, else none for no known status. */
function categoryOf(task: Task, board: FilterBoard | undefined): StatusCategory | undefined {
  const status = board?.statuses.find((s) => s.id === task.statusId);
  if (!status) return undefined;
  return task.completedAt ? 'done' : status.category;
}

function fieldTest(field: FieldName, value: string, ctx: FilterContext): (task: Task) => boolean {
  const board = ctx.board;
  switch (field) {
    case 'type':
      return (t) => (t.type ?? 'task').toLowerCase() === value;
    case 'key':
      return (t) => !!t.issueKey && t.issueKey.toLowerCase() === value;
    case 'status': {
      if (value === 'todo' || value === 'doing' || value === 'done') {
        return (t) => categoryOf(t, board) === value;
      }
      const ids = new Set(
        (board?.statuses ?? []).filter((s) => normaliseValue(s.name) === value).map((s) => s.id),
      );
      return (t) => !!t.statusId && ids.has(t.statusId);
    }
    case 'assignee': {
      if (value === 'me') return (t) => !!ctx.userId && t.assigneeId === ctx.userId;
      if (value === 'none' || value === 'unassigned') return (t) => !t.assigneeId;
      const ids = new Set(
        (board?.members ?? [])
          .filter(
            (m) =>
              normaliseValue(m.name).includes(value) ||
              (!!m.email && m.email.toLowerCase() === value),
          )
          .map((m) => m.id),
      );
      return (t) => !!t.assigneeId && ids.has(t.assigneeId);
    }
    case 'epic': {
      if (value === 'none') return (t) => !t.epicId;
      const epics = new Set(
        (board?.tasks ?? [])
          .filter(
            (t) =>
              (t.type ?? '').toLowerCase() === 'epic' &&
              ((!!t.issueKey && t.issueKey.toLowerCase() === value) ||
                normaliseValue(t.title) === value),
          )
          .map((t) => t.id),
      );
      return (t) => epics.has(t.id) || (!!t.epicId && epics.has(t.epicId));
    }
    case 'sprint': {
      if (value === 'backlog' || value === 'none') return (t) => !t.sprintId;
      const sprints = board?.sprints ?? [];
      const ids = new Set(
        (value === 'active'
          ? sprints.filter((s) => s.state === 'active')
          : sprints.filter((s) => normaliseValue(s.name) === value)
        ).map((s) => s.id),
      );
      return (t) => !!t.sprintId && ids.has(t.sprintId);
    }
    case 'points':
      return () => false;
  }
}

function keywordTest(keyword: Keyword, ctx: FilterContext): (task: Task) => boolean {
  const today = ctx.today;
  switch (keyword) {
    case 'today':
      return (t) => t.dueDate === today;
    case 'tomorrow': {
      const tomorrow = addDays(today, 1);
      return (t) => t.dueDate === tomorrow;
    }
    case 'overdue':
      return (t) => !!t.dueDate && t.dueDate < today && !t.completedAt;
    case '7days':
    case 'week': {
      const last = addDays(today, 7);
      return (t) => !!t.dueDate && t.dueDate >= today && t.dueDate <= last;
    }
    case 'nodate':
      return (t) => !t.dueDate;
    case 'done':
    case 'completed':
      return (t) => !!t.completedAt;
    case 'open':
      return (t) => !t.completedAt;
    case 'recurring':
      return (t) => !!t.recurrence;
    case 'assigned':
      return (t) => !!ctx.userId && t.assigneeId === ctx.userId;
    case 'unestimated':
      return (t) => t.points === null || t.points === undefined;
  }
}

function termTest(term: Term, ctx: FilterContext): (task: Task) => boolean {
  switch (term.kind) {
    case 'field':
      return fieldTest(term.field, term.value, ctx);
    case 'points':
      return (t) => typeof t.points === 'number' && compare(term.op, t.points, term.value);
    case 'keyword':
      return keywordTest(term.keyword, ctx);
    case 'priority':
      return (t) => t.priority === term.priority;
    case 'label':
      return (t) => t.labels.some((l) => l.toLowerCase() === term.name);
    case 'project': {
      const ids = new Set(findProjectsByName(ctx.projects, term.name).map((p) => p.id));
      return (t) => ids.has(t.projectId);
    }
    case 'word':
      return (t) => `${t.title} ${t.description}`.toLowerCase().includes(term.text);
  }
}

/** Compiles a query once for many tasks. An invalid query (no terms) matches nothing. */
export function compileFilter(query: string, ctx: FilterContext): CompiledFilter {
  const tree = parseFilter(query);
  const alternatives = tree.map((conditions) =>
    conditions.map((c) => {
      const test = termTest(c.term, ctx);
      return c.negated ? (t: Task) => !test(t) : test;
    }),
  );
  return {
    valid: tree.length > 0,
    test: (task) => alternatives.some((tests) => tests.every((test) => test(task))),
  };
}

/** The tasks a query matches, in their order; none when the query is invalid. */
export function filterTasks(query: string, tasks: readonly Task[], ctx: FilterContext): Task[] {
  const filter = compileFilter(query, ctx);
  return filter.valid ? tasks.filter(filter.test) : [];
}
