import { describe, expect, it } from 'vitest';
import { previewSectionCount, previewTaskCount, taskText } from './preview';
import { readImportFiles } from './read-files';
import { sample } from './samples';

const TODAY = '2026-12-14';

describe('readImportFiles', () => {
  it('joins several files into one preview in order, the source being the first file’s', () => {
    const preview = readImportFiles(
      [sample('work_stuff-2024.csv'), sample('backup.json'), sample('Home-errands.csv')],
      TODAY,
    );
    expect(preview.source).toBe('todoist-csv');
    expect(preview.projects.map((p) => [p.name, p.color])).toEqual([
      ['work stuff 2024', '#f97316'],
      ['Inbox (Todoist)', '#b8b8b8'],
      ['Garden', '#7ecc49'],
      ['Someday', '#3b82f6'],
      ['Imported', '#f97316'],
      // The third file: the palette's third colour.
      ['Home errands', '#3b82f6'],
    ]);
    expect(previewTaskCount(preview)).toBe(6 + 11 + 6);
    expect(previewSectionCount(preview)).toBe(3);
  });

  it('reads a backup by its name or by its text when it is not named .json', () => {
    const backup = sample('backup.json');
    expect(readImportFiles([{ ...backup, name: 'BACKUP.JSON' }], TODAY).source).toBe(
      'todoist-json',
    );
    const renamed = readImportFiles(
      [{ ...backup, name: 'export.txt', text: `\n  ${backup.text}` }],
      TODAY,
    );
    expect(renamed.source).toBe('todoist-json');
    expect(renamed.projects).toHaveLength(4);
  });

  it.each<[string, string]>([
    ['empty.csv', 'The file is empty'],
    [
      'not-an-export.csv',
      'This does not look like a Todoist CSV export (no TYPE and CONTENT columns)',
    ],
    ['broken.json', 'The file is not valid JSON'],
    ['nothing.json', 'No Todoist projects or tasks found in this file'],
  ])('refuses %s with its message, even beside a good file', (name, message) => {
    expect(() => readImportFiles([sample(name)], TODAY)).toThrow(message);
    expect(() => readImportFiles([sample('backup.json'), sample(name)], TODAY)).toThrow(message);
  });

  it('says there are no tasks when no file gives a project', () => {
    const empty = JSON.stringify({ projects: [{ id: '1', name: 'Bare' }] });
    expect(() => readImportFiles([{ name: 'b.json', text: empty }], TODAY)).toThrow(
      'No tasks found in the file',
    );
  });
});

describe('taskText', () => {
  it.each<[string, string, string[]]>([
    ['Buy milk @home @errand', 'Buy milk', ['home', 'errand']],
    ['@first  then   text @last', 'then text', ['first', 'last']],
    ['mail me@example.com', 'mail me@example.com', []],
    ['Café @straße-2_b', 'Café', ['straße-2_b']],
    ['  @only  ', '@only', ['only']],
  ])('%j → %j', (text, title, labels) => {
    expect(taskText(text)).toEqual({ title, labels });
  });
});
