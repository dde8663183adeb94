import { describe, expect, it } from 'vitest';
import { captureSteps } from '../../app/actions/capture';
import { rootActions } from '../../app/actions/root-actions';
import { AppRootState } from '../../app/app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import type { Task } from '../../data/records';
import { makeTask } from '../../data/model/test-records';
import { iconByKey, PROJECT_ICONS, searchIcons } from './icons';
import { nameAfterChoosing, PROJECT_TEMPLATES, templateById } from './project-templates';
import { projectGroups, projectProgress, progressText } from './projects';

describe('icon set', () => {
  it('has 54 entries with distinct keys, each resolvable', () => {
    const keys = PROJECT_ICONS.map((i) => i.key);
    expect(new Set(keys).size).toBe(54);
    for (const key of keys) expect(iconByKey(key)?.icon).toBeTruthy();
    expect(iconByKey('nope')).toBeUndefined();
    expect(iconByKey(null)).toBeUndefined();
  });

  it.each([
    // key, label and words all match, in lower case, as substrings
    ['', 54, 'folder'],
    ['dog', 1, 'paw'],
    ['EXAM', 1, 'graduation'],
    ['office', 2, 'briefcase'], // "job office business" and the company's "office corporate"
    ['mobile', 1, 'smartphone'],
    ['  plane ', 1, 'plane'],
    ['zzz', 0, undefined],
  ])('search %j finds %i, first %s', (query, count, first) => {
    const found = searchIcons(query);
    expect(found).toHaveLength(count);
    expect(found[0]?.key).toBe(first);
  });

  it('keeps the set order and does not match across the key, label and words', () => {
    expect(searchIcons('home').map((i) => i.key)).toEqual(['home']);
    // Label and words joined would contain "folder files"; separate fields must not.
    expect(searchIcons('folder files')).toEqual([]);
  });
});

describe('New project templates', () => {
  it.each([
    ['', 'event', 'Event planning'],
    ['   ', 'goals', 'Personal goals'],
    ['Wedding', 'event', 'Wedding'],
    ['', 'blank', ''],
  ])('name %j after choosing %s is %j', (name, id, expected) => {
    expect(nameAfterChoosing(name, id)).toBe(expected);
  });

  it('replaces a name an earlier choice filled in, but not one typed over it', () => {
    expect(nameAfterChoosing('Weekly review', 'event', 'Weekly review')).toBe('Event planning');
    expect(nameAfterChoosing('Weekly review!', 'event', 'Weekly review')).toBe('Weekly review!');
    expect(nameAfterChoosing('Weekly review', 'blank', 'Weekly review')).toBe('Weekly review');
  });

  it('offers only personal templates, Blank first without content', () => {
    expect(PROJECT_TEMPLATES.map((t) => t.id)).toEqual([
      'blank',
      'weekly-review',
      'goals',
      'event',
    ]);
    expect(templateById('blank')?.content).toBeUndefined();
  });

  async function create(id: string, recurrence = true) {
    const store = new BrowserStore('vantle-projects-test');
    localStorage.clear();
    if (!recurrence) {
      const capabilities = { ...store.capabilities, recurrence: false };
      Object.defineProperty(store, 'capabilities', { value: capabilities });
    }
    const root = new AppRootState(store, { report: () => undefined, url: 'http://x/' });
    const toasts: string[] = [];
    const actions = rootActions({
      root,
      capture: captureSteps(root),
      feedback: {
        toast: (text) => toasts.push(text),
        error: (text) => toasts.push(`error: ${text}`),
        sound: () => undefined,
        alert: () => undefined,
        confetti: () => undefined,
      },
      confirm: async () => true,
    });
    await root.reload();
    const template = templateById(id)!;
    const project = await actions.createProject(template.name, '#8b5cf6', template.content);
    const tasks = root.tasks.filter((t) => t.projectId === project?.id);
    const sections = root.sections.filter((s) => s.projectId === project?.id);
    return { project, tasks, sections, toasts };
  }

  it('"Personal goals" gives three sections and six tasks, three of them repeating', async () => {
    const { project, tasks, sections, toasts } = await create('goals');
    expect(sections.map((s) => s.name)).toEqual(['Health', 'Learning', 'Money']);
    expect(tasks).toHaveLength(6);
    const bySection = sections.map((s) =>
      tasks.filter((t) => t.sectionId === s.id).map((t) => [t.title, t.recurrence]),
    );
    expect(bySection).toEqual([
      [
        ['Walk 30 minutes', 'daily'],
        ['Book an annual check-up', null],
      ],
      [
        ['Read 20 pages', 'daily'],
        ['Finish one online course', null],
      ],
      [
        ['Review spending', 'monthly'],
        ['Set up an emergency fund', null],
      ],
    ]);
    expect(toasts).toEqual([`Created “${project?.name}”`]);
  });

  it('"Weekly review" reads its Friday line as a weekly task due on a Friday', async () => {
    const { tasks } = await create('weekly-review');
    const inbox = tasks.find((t) => t.title === 'Clear the Inbox');
    expect(inbox?.recurrence).toBe('weekly');
    expect(new Date(`${inbox?.dueDate}T12:00:00`).getDay()).toBe(5);
    expect(tasks).toHaveLength(6);
  });

  it('drops the repeats when the store cannot repeat', async () => {
    const { tasks } = await create('goals', false);
    expect(tasks.map((t) => t.recurrence)).toEqual(Array(6).fill(null));
  });
});

describe('progress and groups', () => {
  const task = (id: string, over: Partial<Task>): Task => makeTask({ id, projectId: 'p', ...over });
  const DONE = { completedAt: '2026-01-02T00:00:00.000Z' };

  it.each([
    // open, done → percent and text; sub-tasks and other projects never count
    [0, 0, 0, '0 open'],
    [2, 0, 0, '2 open'],
    [2, 1, 33, '2 open · 1 done'],
    [1, 2, 67, '1 open · 2 done'],
    [1, 7, 88, '1 open · 7 done'],
    [0, 3, 100, '0 open · 3 done'],
  ])('%i open and %i done: %i%% and %j', (open, done, percent, text) => {
    const tasks = [
      ...Array.from({ length: open }, (_, i) => task(`o${i}`, {})),
      ...Array.from({ length: done }, (_, i) => task(`d${i}`, DONE)),
      task('sub', { parentId: 'o0' }),
      task('other', { projectId: 'q', ...DONE }),
    ];
    const p = projectProgress(tasks, 'p');
    expect([p.open, p.done, p.total, p.percent]).toEqual([open, done, open + done, percent]);
    expect(progressText(p)).toBe(text);
  });

  it('puts open tasks under their sections, orphans with the loose ones, done ones apart', () => {
    const sections = [
      { id: 's1', projectId: 'p', name: 'One', position: 1 },
      { id: 's2', projectId: 'p', name: 'Two', position: 2 },
      { id: 'x', projectId: 'q', name: 'Elsewhere', position: 1 },
    ];
    const groups = projectGroups(
      [
        task('loose', {}),
        task('a', { sectionId: 's1' }),
        task('b', { sectionId: 's2' }),
        task('gone', { sectionId: 'deleted' }),
        task('done', { sectionId: 's1', ...DONE }),
        task('sub', { sectionId: 's1', parentId: 'a' }),
      ],
      sections,
      'p',
    );
    expect(groups.loose.map((t) => t.id)).toEqual(['loose', 'gone']);
    expect(groups.sections.map((g) => [g.section.name, g.tasks.map((t) => t.id)])).toEqual([
      ['One', ['a']],
      ['Two', ['b']],
    ]);
    expect(groups.completed.map((t) => t.id)).toEqual(['done']);
  });
});
