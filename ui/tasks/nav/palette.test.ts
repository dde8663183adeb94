import { describe, expect, it } from 'vitest';
import type { Task } from '../../data/records';
import type { Settings } from '../../data/settings';
import { mainWidth, NAV_VIEWS, orderedViews } from './nav-items';
import { makeProject, makeTask } from '../../data/model/test-records';
import { matches, paletteActions, paletteGroups, type PaletteInput } from './palette';

const BUILT = ['home', 'inbox', 'plan', 'projects', 'settings'];
const available = (id: string) => BUILT.includes(id);

const project = makeProject;

const task = (id: string, title: string, extra: Partial<Task> = {}): Task =>
  makeTask({ id, title, ...extra });

const STATE = {
  theme: 'dark',
  sidebarCollapsed: false,
  density: 'comfortable',
  brainDump: true,
} as const;

const input = (query: string, over: Partial<PaletteInput> = {}): PaletteInput => ({
  query,
  actions: paletteActions(STATE),
  views: orderedViews({}, available, false),
  projects: [
    project('inbox', 'Inbox'),
    project('home', 'Home'),
    project('work', 'Work', { isFavorite: true }),
    project('web', 'Website', { key: 'WEB' }),
  ],
  tasks: [
    task('t1', 'Pay rent', { labels: ['home'], dueDate: '2026-12-20' }),
    task('t2', 'Pay the rent deposit back', { labels: ['work'] }),
    task('t3', 'Fix login', { issueKey: 'WEB-12', completedAt: '2026-12-02T00:00:00.000Z' }),
  ],
  ...over,
});

const labels = (query: string, heading: string, over: Partial<PaletteInput> = {}) =>
  paletteGroups(input(query, over))
    .find((g) => g.heading === heading)
    ?.entries.map((e) => e.label) ?? [];

describe('matches', () => {
  it.each([
    ['', 'anything', true],
    ['   ', 'anything', true],
    ['go pl', 'go Plan', true],
    ['PL go', 'go Plan', true],
    ['go  pl', 'go Projects', false],
    ['rent @home', 'Pay rent @home', true],
    ['rent @home', 'Pay rent @work', false],
  ])('%j in %j → %s', (query, text, expected) => {
    expect(matches(query, text)).toBe(expected);
  });
});

describe('palette groups', () => {
  it('without a query: six actions, every shown view, six projects and no tasks', () => {
    const groups = paletteGroups(input(''));
    expect(groups.map((g) => g.heading)).toEqual(['Actions', 'Go to', 'Projects']);
    expect(groups[0]!.entries.map((e) => e.label)).toEqual([
      'New task',
      'New task with details…',
      'New project',
      'Switch to light theme',
      'Collapse sidebar',
      'Compact density',
    ]);
    expect(groups[1]!.entries.map((e) => [e.label, e.hint])).toEqual([
      ['My day', '1'],
      ['Inbox', '2'],
      ['Plan', '3'],
      ['Projects', 'P'],
      ['Settings', ','],
    ]);
  });

  it('"go pl" lists Plan under Go to', () => {
    expect(labels('go pl', 'Go to')).toEqual(['Plan']);
  });

  it('"rent @home" finds the task labelled home, then offers the full search', () => {
    const tasks = paletteGroups(input('rent @home')).find((g) => g.heading === 'Tasks')!;
    expect(tasks.entries.map((e) => e.label)).toEqual([
      'Pay rent',
      'Search all tasks for “rent @home”',
    ]);
    expect(tasks.entries[0]!.command).toEqual({ kind: 'task', id: 't1' });
    expect(tasks.entries[1]).toMatchObject({
      hint: 'Enter',
      command: { kind: 'search', query: 'rent @home' },
    });
  });

  it('matches tasks by issue key and shows the key as the hint', () => {
    const [entry] = paletteGroups(input('web-12')).find((g) => g.heading === 'Tasks')!.entries;
    expect(entry).toMatchObject({ label: 'Fix login', hint: 'WEB-12' });
  });

  it('puts favourites first and shows the key or a star', () => {
    const projects = paletteGroups(input('')).find((g) => g.heading === 'Projects')!.entries;
    expect(projects.map((e) => [e.label, e.hint])).toEqual([
      ['Work', '★'],
      ['Inbox', undefined],
      ['Home', undefined],
      ['Website', 'WEB'],
    ]);
    expect(labels('web', 'Projects')).toEqual(['Website']);
  });

  it('caps projects at 6 without a query and 12 with one, tasks at 6', () => {
    const many = Array.from({ length: 20 }, (_, i) => project(`p${i}`, `Side project ${i}`));
    const tasks = Array.from({ length: 9 }, (_, i) => task(`t${i}`, `Errand ${i}`));
    expect(labels('', 'Projects', { projects: many })).toHaveLength(6);
    expect(labels('side', 'Projects', { projects: many })).toHaveLength(12);
    // Six tasks and the search entry.
    expect(labels('errand', 'Tasks', { tasks })).toHaveLength(7);
  });

  it('matches actions on their hints and shows up to 10 with a query', () => {
    expect(labels('ctrl b', 'Actions')).toEqual(['Collapse sidebar']);
    expect(labels('a', 'Actions').length).toBeGreaterThan(6);
    expect(labels('a', 'Actions').length).toBeLessThanOrEqual(10);
  });

  it('leaves out empty groups', () => {
    expect(paletteGroups(input('zzz')).map((g) => g.heading)).toEqual(['Tasks']);
  });
});

describe('palette actions', () => {
  it('follow the state: labels flip and the Brain dump needs its feature', () => {
    const light = paletteActions({
      theme: 'light',
      sidebarCollapsed: true,
      density: 'compact',
      brainDump: false,
      matrix: false,
    }).map((a) => a.label);
    expect(light).toContain('Switch to dark theme');
    expect(light).not.toContain('Priority matrix');
    expect(light).toContain('New filter');
    expect(paletteActions(STATE).map((a) => a.label)).toContain('Priority matrix');
    expect(paletteActions(STATE)).toContainEqual({
      id: 'review',
      label: 'Weekly review',
      hint: '8',
    });
    expect(light).toContain('Expand sidebar');
    expect(light).toContain('Comfortable density');
    expect(light).not.toContain('Brain dump: add many tasks at once');
    expect(paletteActions(STATE).map((a) => a.label)).toContain(
      'Brain dump: add many tasks at once',
    );
  });

  it('offer focus on the open task, before the month calendar, only when given its title', () => {
    const labels = paletteActions({ ...STATE, focusTitle: 'Write the report' }).map((a) => a.label);
    expect(labels.slice(labels.indexOf('Month calendar') - 1)).toEqual([
      'Focus on “Write the report”',
      'Month calendar',
      'New filter',
      'Keyboard shortcuts',
    ]);
    expect(paletteActions(STATE).some((a) => a.label.startsWith('Focus on'))).toBe(false);
  });

  it('offer the release notes before the shortcuts only when the build follows a release feed', () => {
    const labels = paletteActions({ ...STATE, releases: true }).map((a) => a.label);
    expect(labels.slice(-2)).toEqual(['What’s new in Vantle', 'Keyboard shortcuts']);
    expect(paletteActions(STATE).map((a) => a.label)).not.toContain('What’s new in Vantle');
  });
});

describe('view order', () => {
  it('follows navOrder, appends the rest in the default order and drops hidden views', () => {
    const ids = (settings: Settings, listed: boolean) =>
      orderedViews(settings, available, listed).map((v) => v.id);
    expect(ids({}, true)).toEqual(['home', 'inbox', 'plan']);
    expect(ids({ navOrder: ['plan', 'home'] }, true)).toEqual(['plan', 'home', 'inbox']);
    expect(ids({ hiddenNav: ['inbox'] }, false)).toEqual(['home', 'plan', 'projects', 'settings']);
    // My day cannot be hidden.
    expect(ids({ hiddenNav: ['home'] }, true)).toEqual(['home', 'inbox', 'plan']);
    expect(NAV_VIEWS.map((v) => v.id)).toContain('boards');
  });

  it('sizes the main area per view', () => {
    const personal = { teamProject: false, planMode: 'agenda' };
    expect(mainWidth('home', personal)).toBe('narrow');
    expect(mainWidth('plan', personal)).toBe('narrow');
    expect(mainWidth('plan', { ...personal, planMode: 'month' })).toBe('medium');
    expect(mainWidth('projects', personal)).toBe('medium');
    expect(mainWidth('project', personal)).toBe('narrow');
    expect(mainWidth('project', { ...personal, teamProject: true })).toBe('wide');
    expect(mainWidth('boards', personal)).toBe('wide');
  });
});
