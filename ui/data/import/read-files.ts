// The picked files, read together into one preview.
import type { DayKey } from '../records';
import { todayKey } from '../model/dates';
import { readCsvExport } from './csv-export';
import { readJsonBackup } from './json-backup';
import { ImportFileError, type ImportPreview } from './preview';

export interface PickedFile {
  name: string;
  text: string;
}

/** A backup by its name, or by its text when it was renamed; everything else is CSV. */
export const isJsonFile = (file: PickedFile): boolean =>
  /\.json$/i.test(file.name) || file.text.trimStart().startsWith('{');

/**
 * One preview of every file's projects in order, its source the first file's. Throws
 * `ImportFileError` with the first file's fault, or when no file holds a project.
 */
export function readImportFiles(
  files: readonly PickedFile[],
  today: DayKey = todayKey(),
): ImportPreview {
  const preview: ImportPreview = {
    source: files[0] && isJsonFile(files[0]) ? 'todoist-json' : 'todoist-csv',
    projects: [],
  };
  files.forEach((file, position) => {
    if (isJsonFile(file)) preview.projects.push(...readJsonBackup(file.text, today));
    else preview.projects.push(readCsvExport(file.text, file.name, position, today));
  });
  if (preview.projects.length === 0) throw new ImportFileError('No tasks found in the file');
  return preview;
}

/** Reads the files' texts; a file that cannot be read is the person's error too. */
export async function readPickedFiles(files: readonly File[]): Promise<PickedFile[]> {
  return Promise.all(
    files.map(async (file) => {
      try {
        return { name: file.name, text: await file.text() };
      } catch {
        throw new ImportFileError(`Could not read “${file.name}”`);
      }
    }),
  );
}
