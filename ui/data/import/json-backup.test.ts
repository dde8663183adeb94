import { describe, expect, it } from 'vitest';
import { readJsonBackup } from './json-backup';
import { sample } from './samples';

const TODAY = '2026-12-14';
const read = (data: unknown) => readJsonBackup(JSON.stringify(data), TODAY);

describe('readJsonBackup on the sample backup', () => {
  const projects = readJsonBackup(sample('backup.json').text, TODAY);

  it('keeps live projects with tasks or sections, named and coloured, plus one for homeless tasks', () => {
    expect(projects.map((p) => [p.name, p.color])).toEqual([
      ['Inbox (Todoist)', '#b8b8b8'],
      ['Garden', '#7ecc49'],
      // An unknown colour name takes the palette at the project's position.
      ['Someday', '#3b82f6'],
      ['Imported', '#f97316'],
    ]);
  });

  it('turns the reversed priorities round, joins labels and cuts due dates to the day', () => {
    expect(projects[0]!.tasks).toEqual([
      {
        title: 'Renew passport',
        description: '',
        labels: ['admin', 'travel'],
        priority: 1,
        dueDate: '2027-01-15',
        recurrence: null,
        completed: false,
        subtasks: [],
      },
    ]);
  });

  it('puts every depth of sub-task directly under its top-level ancestor, in its section', () => {
    const garden = projects[1]!;
    expect(garden.sections).toHaveLength(1);
    const [bulbs] = garden.sections[0]!.tasks;
    expect(bulbs).toMatchObject({
      title: 'Plant bulbs',
      description: 'Tulips, then crocus',
      priority: 2,
      dueDate: '2026-12-18',
      recurrence: 'weekly',
    });
    expect(bulbs!.subtasks.map((s) => [s.title, s.priority])).toEqual([
      ['Buy bulbs', 3],
      ['Compare prices', 4],
      ['Ask a neighbour', 4],
    ]);
    // An unknown section id leaves the task in its project; a missing parent leaves it top-level.
    expect(garden.tasks.map((t) => t.title)).toEqual(['Fix the fence', 'Parent gone']);
  });

  it('marks completed tasks and leaves out deleted ones, ones without content and deleted sections', () => {
    expect(projects[2]!.tasks).toMatchObject([
      { title: 'Learn the cello', completed: true, subtasks: [{ title: 'Find a teacher' }] },
    ]);
    const titles = JSON.stringify(projects);
    for (const gone of ['Deleted task', 'Gone', 'Of no project', 'Old stuff', 'Empty one']) {
      expect(titles).not.toContain(gone);
    }
    // A task of an unknown or deleted project lands in "Imported"; priority 7 reads as 4.
    expect(projects[3]!.tasks.map((t) => [t.title, t.priority])).toEqual([
      ['Lost and found', 4],
      ['In a deleted project', 4],
    ]);
  });
});

describe('readJsonBackup rules', () => {
  it.each<[string, string, string]>([
    ['invalid JSON', '{"projects": [', 'The file is not valid JSON'],
    ['an empty file', '', 'The file is not valid JSON'],
    [
      'no projects or tasks',
      '{"projects": [], "items": []}',
      'No Todoist projects or tasks found in this file',
    ],
    [
      'only deleted or empty tasks',
      '{"items": [{"content": "x", "is_deleted": true}, {"content": " "}]}',
      'No Todoist projects or tasks found in this file',
    ],
    ['a JSON array', '[1, 2]', 'No Todoist projects or tasks found in this file'],
  ])('refuses %s', (_why, text, message) => {
    expect(() => readJsonBackup(text, TODAY)).toThrow(message);
  });

  it('reads `tasks` in place of `items`, numeric ids and `is_completed`', () => {
    const projects = read({
      projects: [{ id: 1, name: 'P', color: 'teal' }],
      tasks: [
        { id: 5, project_id: 1, content: 'Top', priority: 2, is_completed: true },
        { id: 6, project_id: 1, parent_id: 5, content: 'Under' },
      ],
    });
    expect(projects).toMatchObject([
      {
        name: 'P',
        color: '#158fad',
        tasks: [{ title: 'Top', priority: 3, completed: true, subtasks: [{ title: 'Under' }] }],
      },
    ]);
  });

  it('loses no task in a parent loop or a chain deeper than it follows', () => {
    const chain = Array.from({ length: 13 }, (_, i) => ({
      id: `c${i}`,
      project_id: 'p',
      content: `Level ${i}`,
      ...(i > 0 ? { parent_id: `c${i - 1}` } : {}),
    }));
    const projects = read({
      projects: [{ id: 'p', name: 'P' }],
      items: [
        { id: 'a', project_id: 'p', parent_id: 'b', content: 'A' },
        { id: 'b', project_id: 'p', parent_id: 'a', content: 'B' },
        ...chain,
      ],
    });
    const all = projects[0]!.tasks.flatMap((t) => [t.title, ...t.subtasks.map((s) => s.title)]);
    expect(all.sort()).toEqual(['A', 'B', ...chain.map((c) => c.content)].sort());
    // Ten levels are followed: levels 1 to 10 go under level 0.
    expect(projects[0]!.tasks.find((t) => t.title === 'Level 0')!.subtasks).toHaveLength(10);
  });

  it('reads a repeat from the due text and takes the day it gives when the due has none', () => {
    const [project] = read({
      items: [{ content: 'Water', is_recurring: true, due: { string: 'every day' } }],
    });
    expect(project!.tasks[0]).toMatchObject({ dueDate: TODAY, recurrence: 'daily' });
    expect(project!.name).toBe('Imported');
  });
});
