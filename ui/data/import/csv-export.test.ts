import { describe, expect, it } from 'vitest';
import { projectNameFromFile, readCsvExport } from './csv-export';
import { sample } from './samples';

// Monday 14 December 2026.
const TODAY = '2026-12-14';
const read = (text: string, name = 'p.csv', position = 0) =>
  readCsvExport(text, name, position, TODAY);
const HEADER = 'TYPE,CONTENT,DESCRIPTION,PRIORITY,INDENT,DATE\n';

describe('readCsvExport on the sample exports', () => {
  it('reads quoted fields, notes, indents, sections and dates of a CRLF file with a byte-order mark', () => {
    const { text, name } = sample('work_stuff-2024.csv');
    const project = read(text, name, 0);
    expect(project.name).toBe('work stuff 2024');
    expect(project.color).toBe('#f97316');
    expect(project.tasks).toEqual([
      {
        title: 'Plan the offsite',
        description: 'Venue, catering, and "fun" stuff',
        labels: ['work', 'planning'],
        priority: 1,
        dueDate: '2026-12-20',
        recurrence: null,
        completed: false,
        subtasks: [
          expect.objectContaining({
            title: 'Book the venue',
            priority: 2,
            dueDate: '2026-12-31',
            description: 'Call them first,\nthen e-mail\n\nAsk about parking',
          }),
          expect.objectContaining({ title: 'Send invites', priority: 4, dueDate: null }),
        ],
      },
    ]);
    expect(project.sections.map((s) => s.name)).toEqual(['Reports', 'Section']);
    const [reports, unnamed] = project.sections;
    expect(reports!.tasks).toMatchObject([
      {
        title: 'Quarterly report',
        labels: ['finance'],
        priority: 3,
        dueDate: '2026-12-21',
        recurrence: 'weekly',
      },
      { title: 'Weekly numbers', priority: 4, dueDate: TODAY, recurrence: 'daily' },
    ]);
    // Nothing but a label: the whole text is the title; an unreadable date is no date.
    expect(unnamed!.tasks).toMatchObject([
      { title: '@solo', labels: ['solo'], dueDate: null, recurrence: null, subtasks: [] },
    ]);
  });

  it('reads lone CR line ends, a header in any case and an indent before any parent', () => {
    const { text, name } = sample('Home-errands.csv');
    const project = read(text, name, 1);
    expect(project).toMatchObject({ name: 'Home errands', color: '#8b5cf6', sections: [] });
    expect(project.tasks.map((t) => [t.title, t.subtasks.map((s) => s.title)])).toEqual([
      ['Orphan sub-task', []],
      ['Groceries', ['Milk', 'Bread']],
      ['Laundry', []],
      ['Trailing', []],
    ]);
    expect(project.tasks.map((t) => [t.dueDate, t.recurrence])).toEqual([
      ['2027-01-05', null],
      [null, null],
      [TODAY, 'biweekly'],
      // 30 February is not a day; it is not rolled over into March either.
      [null, null],
    ]);
    expect(project.tasks[1]!.labels).toEqual(['errand', 'home']);
  });
});

describe('readCsvExport rules', () => {
  it.each<[string, string]>([
    ['work_stuff-2024.csv', 'work stuff 2024'],
    ['Plans.CSV', 'Plans'],
    ['a__b--c.csv', 'a b c'],
    ['report.csv.csv', 'report.csv'],
  ])('names the project of %s “%s”', (file, name) => {
    expect(projectNameFromFile(file)).toBe(name);
  });

  it('names a project whose file name gives nothing "Imported" and colours by position modulo 8', () => {
    expect(read(HEADER, '__.csv', 9)).toMatchObject({ name: 'Imported', color: '#8b5cf6' });
  });

  it('takes a priority of 1 to 4 and makes anything else 4', () => {
    const rows = ['1', '4', '0', '5', 'high', ''].map((p) => `task,T${p},,${p},1,`).join('\n');
    expect(read(HEADER + rows).tasks.map((t) => t.priority)).toEqual([1, 4, 4, 4, 4, 4]);
  });

  it('forgets the parent at a section, so an indented task after it is top-level there', () => {
    const project = read(`${HEADER}task,A,,,1,\nsection,S,,,,\ntask,B,,,2,\ntask,C,,,2,\n`);
    expect(project.tasks).toMatchObject([{ title: 'A', subtasks: [] }]);
    expect(project.sections[0]!.tasks).toMatchObject([{ title: 'B', subtasks: [{ title: 'C' }] }]);
  });

  it('drops a note with no task before it and a task row without content', () => {
    const project = read(`${HEADER}note,Lost,,,,\ntask,,,,1,\ntask,Kept,,,1,\nnote,,,,,\n`);
    expect(project.tasks).toMatchObject([{ title: 'Kept', description: '', subtasks: [] }]);
  });

  it.each<[string, string]>([
    ['no TYPE and CONTENT', 'name,email\nSam,sam@example.com\n'],
    ['CONTENT only', 'CONTENT\nx\n'],
  ])('refuses a CSV with %s', (_why, text) => {
    expect(() => read(text)).toThrow(
      'This does not look like a Todoist CSV export (no TYPE and CONTENT columns)',
    );
  });

  it.each(['', '\ufeff', '\r\n\r\n', ' , \n'])('calls %j empty', (text) => {
    expect(() => read(text)).toThrow('The file is empty');
  });
});
