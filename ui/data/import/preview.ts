// What an import file is read into before anything is created: projects with their
// loose tasks and sections, tasks with one level of sub-tasks. The person sees this as
// the preview and confirms it; the run then creates it in the store.
import type { DayKey } from '../records';
import { dayParts, todayKey } from '../model/dates';
import { parseQuickAdd } from '../model/quick-add/parse';

export type ImportSource = 'todoist-csv' | 'todoist-json';

export interface ImportTask {
  title: string;
  description: string;
  labels: string[];
  /** 1 is the most urgent, 4 means none. */
  priority: number;
  dueDate: DayKey | null;
  recurrence: string | null;
  completed: boolean;
  subtasks: ImportTask[];
}

export interface ImportSection {
  name: string;
  tasks: ImportTask[];
}

export interface ImportProject {
  name: string;
  color: string;
  tasks: ImportTask[];
  sections: ImportSection[];
}

export interface ImportPreview {
  source: ImportSource;
  projects: ImportProject[];
}

/** A file that cannot be imported; the message is the person's text. */
export class ImportFileError extends Error {
  override name = 'ImportFileError';
}

/** Colours of projects that bring none, taken by position. */
export const IMPORT_PALETTE: readonly string[] = [
  '#f97316',
  '#8b5cf6',
  '#3b82f6',
  '#ec4899',
  '#22c55e',
  '#eab308',
  '#14b8a6',
  '#ef4444',
];

export const paletteColor = (position: number): string =>
  IMPORT_PALETTE[position % IMPORT_PALETTE.length]!;

/** The exporting service's colour names. */
export const NAMED_COLORS: Readonly<Record<string, string>> = {
  berry_red: '#b8255f',
  red: '#db4035',
  orange: '#ff9933',
  yellow: '#fad000',
  olive_green: '#afb83b',
  lime_green: '#7ecc49',
  green: '#299438',
  mint_green: '#6accbc',
  teal: '#158fad',
  sky_blue: '#14aaf5',
  light_blue: '#96c3eb',
  blue: '#4073ff',
  grape: '#884dff',
  violet: '#af38eb',
  lavender: '#eb96eb',
  magenta: '#e05194',
  salmon: '#ff8d85',
  charcoal: '#808080',
  grey: '#b8b8b8',
  taupe: '#ccac93',
};

const LABEL_RE = /(^|\s)@([\p{L}\p{N}_-]+)/gu;

/**
 * A task text's "@words" become labels and the rest, white space collapsed, its title;
 * a text that is nothing but labels keeps its whole text as the title.
 */
export function taskText(text: string): { title: string; labels: string[] } {
  const labels: string[] = [];
  const rest = text.replace(LABEL_RE, (_all, before: string, label: string) => {
    labels.push(label);
    return before;
  });
  const title = rest.replace(/\s+/g, ' ').trim();
  return { title: title || text.trim(), labels };
}

/** A day key only when it names a real day. */
export const validDay = (text: string): DayKey | null => (dayParts(text) ? text : null);

/**
 * A due day and repeat rule from a date text as exports write it: a leading
 * YYYY-MM-DD, else what the quick-add grammar reads ("tomorrow", "every monday"),
 * else what the platform's date reading understands, else nothing.
 */
export function readDateText(
  text: string,
  today: DayKey = todayKey(),
): { dueDate: DayKey | null; recurrence: string | null } {
  const trimmed = text.trim();
  if (trimmed === '') return { dueDate: null, recurrence: null };
  // A leading day that is not on the calendar (2027-02-30) is no date: the platform's
  // reading would roll it over into the next month.
  if (/^\d{4}-\d{2}-\d{2}/.test(trimmed)) {
    return { dueDate: validDay(trimmed.slice(0, 10)), recurrence: null };
  }

  const read = parseQuickAdd(`x ${trimmed}`, today);
  if (read.dueDate || read.recurrence) {
    return {
      dueDate: read.dueDate ?? (read.recurrence ? today : null),
      recurrence: read.recurrence,
    };
  }
  // The platform fills in a year of its own (2001) when the text names none, so its
  // reading counts only when the year it found is written in the text.
  const moment = new Date(trimmed);
  if (!Number.isNaN(moment.getTime()) && trimmed.includes(String(moment.getFullYear()))) {
    return { dueDate: todayKey(moment), recurrence: null };
  }
  return { dueDate: null, recurrence: null };
}

/** Every task of a preview, sub-tasks included. */
export function previewTaskCount(preview: ImportPreview): number {
  const count = (tasks: readonly ImportTask[]): number =>
    tasks.reduce((n, t) => n + 1 + t.subtasks.length, 0);
  return preview.projects.reduce(
    (n, p) => n + count(p.tasks) + p.sections.reduce((m, s) => m + count(s.tasks), 0),
    0,
  );
}

export const previewSectionCount = (preview: ImportPreview): number =>
  preview.projects.reduce((n, p) => n + p.sections.length, 0);
