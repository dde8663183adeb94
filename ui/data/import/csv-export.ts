// A project exported as CSV (one file per project): rows of TYPE "task", "section",
// "note" or "comment", with sub-tasks marked by INDENT. Pure: text in, project out.
import type { DayKey } from '../records';
import { parseCsv } from './csv';
import {
  ImportFileError,
  paletteColor,
  readDateText,
  taskText,
  type ImportProject,
  type ImportSection,
  type ImportTask,
} from './preview';

/** The project name a file's name gives: no ".csv", runs of "_" and "-" as blanks. */
export function projectNameFromFile(fileName: string): string {
  return fileName
    .replace(/\.csv$/i, '')
    .replace(/[_-]+/g, ' ')
    .trim();
}

/**
 * Reads one exported project. `position` is the file's place among the picked files
 * (its colour); `today` anchors relative dates.
 */
export function readCsvExport(
  text: string,
  fileName: string,
  position: number,
  today: DayKey,
): ImportProject {
  const [header, ...rows] = parseCsv(text);
  if (!header) throw new ImportFileError('The file is empty');
  const columns = header.map((h) => h.trim().toUpperCase());
  const column = (name: string) => columns.indexOf(name);
  const [TYPE, CONTENT] = [column('TYPE'), column('CONTENT')];
  if (TYPE < 0 || CONTENT < 0) {
    throw new ImportFileError(
      'This does not look like a Todoist CSV export (no TYPE and CONTENT columns)',
    );
  }
  const [DESCRIPTION, PRIORITY, INDENT, DATE] = ['DESCRIPTION', 'PRIORITY', 'INDENT', 'DATE'].map(
    column,
  ) as [number, number, number, number];
  const cell = (row: string[], at: number) => (at < 0 ? '' : (row[at] ?? '')).trim();

  const project: ImportProject = {
    name: projectNameFromFile(fileName) || 'Imported',
    color: paletteColor(position),
    tasks: [],
    sections: [],
  };
  let section: ImportSection | null = null;
  let parent: ImportTask | null = null;
  let last: ImportTask | null = null;

  for (const row of rows) {
    const type = cell(row, TYPE).toLowerCase();
    const content = cell(row, CONTENT);
    if (type === 'section') {
      section = { name: content || 'Section', tasks: [] };
      project.sections.push(section);
      parent = null;
      last = null;
    } else if (type === 'note' || type === 'comment') {
      if (last && content) {
        last.description = last.description ? `${last.description}\n\n${content}` : content;
      }
    } else if (type === 'task' && content) {
      const { title, labels } = taskText(content);
      const priority = Number(cell(row, PRIORITY));
      const task: ImportTask = {
        title,
        description: cell(row, DESCRIPTION),
        labels,
        priority: [1, 2, 3, 4].includes(priority) ? priority : 4,
        ...readDateText(cell(row, DATE), today),
        completed: false,
        subtasks: [],
      };
      const indent = Math.max(1, Number(cell(row, INDENT)) || 1);
      if (indent > 1 && parent) parent.subtasks.push(task);
      else {
        (section ?? project).tasks.push(task);
        parent = task;
      }
      last = task;
    }
  }
  return project;
}
