import { describe, expect, it, vi } from 'vitest';
import { BrowserStore } from '../../data/browser-store';
import type { Project } from '../../data/records';
import type { ClientStore } from '../../data/store';
import {
  addTaskFromQuickAdd,
  findProjectsByName,
  resolveProjectForAdd,
  type AddTarget,
} from './add';
import {
  mergeComposer,
  mergeNewTask,
  type ComposerPicks,
  type SheetPicks,
  type SheetTask,
} from './merge';
import { parseQuickAdd } from '../../data/model/quick-add/parse';
import {
  offersNewLabel,
  replaceWord,
  suggestLabels,
  suggestProjects,
  wordAtCaret,
} from './suggest';

const project = (id: string, name: string, extra: Partial<Project> = {}): Project => ({
  id,
  name,
  color: '#000',
  isInbox: id === 'inbox',
  ...extra,
});

const PROJECTS = [
  project('inbox', 'Inbox'),
  project('t1', 'Work Stuff', { workspaceId: 'w', key: 'WS' }),
  project('p1', 'Work Stuff'),
  project('v', 'Viewer', { workspaceId: 'w', role: 'viewer' }),
  project('a', 'Archive', { archived: true }),
  project('m', 'Mobile', { workspaceId: 'w', key: 'MOB' }),
];

/** The real browser store behind a minimal root: reloads and errors as the app does. */
function target(store: ClientStore = new BrowserStore(`vantle-qa-${Math.random()}`)) {
  const reported: string[] = [];
  const t: AddTarget & { store: ClientStore; projects: Project[]; reported: string[] } = {
    store,
    projects: [],
    reported,
    userId: 'me',
    async change(run) {
      try {
        const result = await run();
        t.projects = await t.store.listProjects();
        return result;
      } catch (err) {
        reported.push(`Something went wrong: ${(err as Error).message}`);
        return undefined;
      }
    },
  };
  return t;
}

describe('findProjectsByName', () => {
  it.each([
    ['work stuff', ['t1', 'p1']],
    ['Work_Stuff', ['t1', 'p1']],
    ['work-stuff', ['t1', 'p1']],
    ['ws', ['t1']],
    ['mob', ['m']],
    ['Mobil', []],
    ['  _- ', []],
  ])('%j matches %j', (name, ids) => {
    expect(findProjectsByName(PROJECTS, name).map((p) => p.id)).toEqual(ids);
  });
});

describe('resolveProjectForAdd and addTaskFromQuickAdd', () => {
  it('takes writable personal projects first, else makes a project with the next colour', async () => {
    const t = target();
    t.projects = PROJECTS;
    expect(await resolveProjectForAdd(t, null)).toBe('inbox');
    expect(await resolveProjectForAdd(t, 'work_stuff')).toBe('p1');
    const spy = vi.spyOn(t.store, 'addProject');
    const made = await resolveProjectForAdd(t, 'viewer');
    // Five projects besides the Inbox: palette index 5.
    expect(spy).toHaveBeenCalledWith('viewer', '#22c55e');
    expect(made).not.toBe('v');
  });

  it('adds a parsed line with its fields and makes an unknown project', async () => {
    const t = target();
    t.projects = await t.store.listProjects();
    const parsed = parseQuickAdd('Plan trip tomorrow 9am p2 @Big_Trip #travel', '2026-12-14', {
      zone: 'Europe/Berlin',
    });
    const task = await addTaskFromQuickAdd(t, { ...parsed, description: 'notes' });
    const made = t.projects.find((p) => p.name === 'Big Trip');
    expect(made?.color).toBe('#ef4444');
    expect(task).toMatchObject({
      title: 'Plan trip',
      description: 'notes',
      priority: 2,
      dueDate: '2026-12-15',
      labels: ['travel'],
      remindAt: '2026-12-15T08:00:00.000Z',
      projectId: made?.id,
      sectionId: null,
    });
  });

  it('keeps the section only inside the locked project and drops what the store cannot hold', async () => {
    const t = target();
    t.projects = PROJECTS;
    const add = vi.fn(async (input) => ({ id: 'x', ...input }));
    t.store = Object.assign(Object.create(null), {
      capabilities: { recurrence: false, reminders: false },
      addTask: add,
      addProject: vi.fn(),
      listProjects: async () => PROJECTS,
    }) as ClientStore;
    const record = { ...parseQuickAdd('x daily at 9am !bug', '2026-12-14'), description: '' };
    await addTaskFromQuickAdd(t, record, 'p1', 's1');
    expect(add.mock.lastCall?.[0]).toMatchObject({
      projectId: 'p1',
      sectionId: 's1',
      recurrence: null,
      remindAt: null,
    });
    expect(add.mock.lastCall?.[0]).not.toHaveProperty('type');
    await addTaskFromQuickAdd(t, { ...record, project: 'mobile' }, 'p1', 's1');
    expect(add.mock.lastCall?.[0]).toMatchObject({
      projectId: 'm',
      sectionId: null,
      type: 'bug',
      assigneeId: 'me',
    });
  });

  it('reports a failing store and gives nothing', async () => {
    const t = target();
    t.projects = await t.store.listProjects();
    vi.spyOn(t.store, 'addTask').mockRejectedValue(new Error('title is required'));
    const result = await addTaskFromQuickAdd(t, { ...parseQuickAdd('x'), description: '' });
    expect(result).toBeUndefined();
    expect(t.reported).toEqual(['Something went wrong: title is required']);
  });
});

describe('composer merge', () => {
  const picks: ComposerPicks = {
    dueDate: '2026-12-20',
    priority: 3,
    labels: ['b', 'a'],
    projectId: null,
    type: null,
  };
  const defaults = { dueDate: '2026-12-14' };
  const merge = (text: string, p: Partial<ComposerPicks> = {}) =>
    mergeComposer(parseQuickAdd(text, '2026-12-14'), { ...picks, ...p }, defaults, PROJECTS);

  it('puts typed tokens first, then picks, then the defaults', () => {
    expect(merge('x tomorrow p1 #a #c')).toMatchObject({
      dueDate: '2026-12-15',
      priority: 1,
      labels: ['a', 'c', 'b'],
    });
    expect(merge('x p4')).toMatchObject({ dueDate: '2026-12-20', priority: 3 });
    expect(merge('x', { dueDate: null }).dueDate).toBe('2026-12-14');
    // A typed time sets today's date, which wins over the chip's date.
    expect(merge('call 5pm').dueDate).toBe('2026-12-14');
    expect(merge('x').project?.id).toBe('inbox');
    expect(merge('x', { projectId: 'p1' }).project?.id).toBe('p1');
  });

  it('matches the @ word among writable, unarchived projects, personal first', () => {
    expect(merge('x @work_stuff')).toMatchObject({ project: { id: 'p1' }, type: null });
    expect(merge('x @Archive')).toMatchObject({ project: undefined, newProject: 'Archive' });
    expect(merge('x @New_Thing').newProject).toBe('New Thing');
    expect(merge('x @mob !epic').type).toBe('epic');
    expect(merge('x @mob type:spike').type).toBe('task');
    expect(merge('x @mob type:spike', { type: 'story' }).type).toBe('story');
    expect(
      mergeComposer(parseQuickAdd('x @mob type:spike'), picks, defaults, PROJECTS, ['spike']).type,
    ).toBe('spike');
  });
});

describe('"New task" sheet merge', () => {
  const picks: SheetPicks = {
    dueDate: null,
    recurrence: null,
    remindAt: null,
    priority: 4,
    labels: '',
    projectId: 'inbox',
    type: null,
  };
  const options = {
    today: '2026-12-14',
    capabilities: { recurrence: true, reminders: true },
    projects: PROJECTS,
  };
  const merge = (text: string, p: Partial<SheetPicks> = {}, o: Partial<typeof options> = {}) =>
    mergeNewTask(
      parseQuickAdd(text, '2026-12-14', { zone: 'Europe/Berlin' }),
      { ...picks, ...p },
      { ...options, ...o },
    ) as Partial<SheetTask> & { error?: string };

  it('lets picked values win over typed ones', () => {
    expect(merge('x tomorrow p2 daily', { dueDate: '2026-12-20', priority: 1 })).toMatchObject({
      dueDate: '2026-12-20',
      priority: 1,
      recurrence: 'daily',
    });
    expect(merge('x p2')).toMatchObject({ priority: 2, dueDate: null });
    expect(merge('x', { recurrence: 'weekly' }).dueDate).toBe('2026-12-14');
    expect(merge('x #b #c', { labels: '#a, , @b,c ' }).labels).toEqual(['a', 'b', 'c']);
  });

  it('takes the reminder from the pick, else the rule time, else the typed one', () => {
    expect(merge('x 5pm', { remindAt: '2026-12-14T01:00:00.000Z' }).remindAt).toBe(
      '2026-12-14T01:00:00.000Z',
    );
    expect(merge('x 5pm').remindAt).toBe('2026-12-14T16:00:00.000Z');
    expect(
      merge('x', { recurrence: 'FREQ=DAILY;AT=08:00;TZ=Europe/Berlin', dueDate: '2026-12-16' })
        .remindAt,
    ).toBe('2026-12-16T07:00:00.000Z');
    expect(
      merge('x daily 5pm', {}, { capabilities: { recurrence: false, reminders: false } }),
    ).toMatchObject({ recurrence: null, remindAt: null });
  });

  it('matches a project without creating one and keeps the type rule', () => {
    // The first writable match, whatever its kind.
    expect(merge('x @work_stuff').projectId).toBe('t1');
    expect(merge('x @nothing').projectId).toBe('inbox');
    expect(merge('x @mob !bug')).toMatchObject({ projectId: 'm', type: 'bug' });
    expect(merge('x @mob !bug', { type: 'story' }).type).toBe('story');
    expect(merge('tomorrow p1')).toEqual({ error: 'Give the task a title' });
  });
});

describe('suggestions', () => {
  it('finds the word at the caret and replaces it through its end', () => {
    expect(wordAtCaret('Call @wo more', 8)).toEqual({ word: '@wo', start: 5 });
    expect(replaceWord('Call @wo more', 8, '@Work_Stuff')).toEqual({
      text: 'Call @Work_Stuff more',
      caret: 17,
    });
    expect(replaceWord('x #ho', 5, '#home')).toEqual({ text: 'x #home ', caret: 8 });
  });

  it('ranks prefixes first, matches keys and caps the list at seven', () => {
    const many = Array.from({ length: 10 }, (_, i) => project(`n${i}`, `Note ${i}`));
    expect(suggestProjects(PROJECTS, 'o').map((p) => p.id)).toEqual(['inbox', 't1', 'p1', 'm']);
    expect(suggestProjects(PROJECTS, 'w').map((p) => p.id)).toEqual(['t1', 'p1', 'v']);
    expect(suggestProjects(PROJECTS, 'mo').map((p) => p.id)).toEqual(['m']);
    expect(suggestProjects(PROJECTS, 'ws').map((p) => p.id)).toEqual(['t1']);
    expect(suggestProjects(many, '')).toHaveLength(7);
    expect(suggestLabels(['Home', 'home-office', 'work'], 'ho')).toEqual(['Home', 'home-office']);
    expect(offersNewLabel(['Home'], 'home')).toBe(false);
    expect(offersNewLabel(['Home'], 'hom')).toBe(true);
    expect(offersNewLabel(['Home'], '')).toBe(false);
  });
});
