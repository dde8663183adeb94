// Task templates: the user's own (settings `taskTemplates`, newest first, at most 50)
// followed by the built-in ones the user has not hidden (settings `hiddenTemplates`).
import { isObject } from './storage';
import type { Settings } from './settings';

export interface TaskTemplate {
  id: string;
  name: string;
  title: string;
  description?: string;
  priority?: number;
  labels?: string[];
  /** A project name, resolved when the template is applied. */
  project?: string | null;
  subtasks: string[];
  builtIn?: boolean;
}

export const MAX_TEMPLATES = 50;

export const BUILT_IN_TEMPLATES: readonly TaskTemplate[] = Object.freeze([
  {
    id: 'tpl-bills',
    name: 'Monthly bills',
    title: 'Pay the monthly bills',
    priority: 2,
    labels: ['bills'],
    subtasks: ['Rent', 'Electricity', 'Internet', 'Phone', 'Credit card'],
    builtIn: true,
  },
  {
    id: 'tpl-trip',
    name: 'Trip packing',
    title: 'Pack for the trip',
    labels: ['travel'],
    subtasks: [
      'Passport and tickets',
      'Phone charger',
      'Clothes for each day',
      'Toiletries',
      'Medicines',
    ],
    builtIn: true,
  },
  {
    id: 'tpl-review',
    name: 'Weekly review',
    title: 'Weekly review',
    subtasks: [
      'Clear the Inbox',
      'Look at what got done',
      'Reschedule what slipped',
      'Pick 3 priorities for next week',
    ],
    builtIn: true,
  },
  {
    id: 'tpl-meeting',
    name: 'Meeting prep',
    title: 'Prepare for the meeting',
    labels: ['meetings'],
    subtasks: ['Read the agenda', 'Write down my questions', 'Share notes afterwards'],
    builtIn: true,
  },
]);

const isTemplate = (v: unknown): v is TaskTemplate =>
  isObject(v) &&
  typeof v['id'] === 'string' &&
  typeof v['title'] === 'string' &&
  Array.isArray(v['subtasks']);

/** The user's saved templates; entries of another shape (edited by hand) are skipped. */
export function savedTemplates(settings: Settings): TaskTemplate[] {
  return Array.isArray(settings.taskTemplates) ? settings.taskTemplates.filter(isTemplate) : [];
}

/** The template list the composer offers. */
export function templateList(settings: Settings): TaskTemplate[] {
  const hidden = new Set(settings.hiddenTemplates ?? []);
  return [...savedTemplates(settings), ...BUILT_IN_TEMPLATES.filter((t) => !hidden.has(t.id))];
}

/** The line under a template's name in the composer's menu: its checklist, else its task title. */
export function templateSummary(template: TaskTemplate): string {
  const n = template.subtasks.length;
  if (n === 0) return template.title;
  return `${n} sub-tasks · ${template.subtasks.slice(0, 3).join(', ')}`;
}

/** The saved list with a template put first (replacing one with its id), cut to 50. */
export function withTemplate(
  saved: readonly TaskTemplate[],
  template: TaskTemplate,
): TaskTemplate[] {
  return [template, ...saved.filter((t) => t.id !== template.id)].slice(0, MAX_TEMPLATES);
}

/** The settings keys to change when a template is deleted, or undefined when nothing changes. */
export function withoutTemplate(
  settings: Settings,
  id: string,
): Pick<Settings, 'taskTemplates' | 'hiddenTemplates'> | undefined {
  if (BUILT_IN_TEMPLATES.some((t) => t.id === id)) {
    const hidden = settings.hiddenTemplates ?? [];
    return hidden.includes(id) ? undefined : { hiddenTemplates: [...hidden, id] };
  }
  const saved = Array.isArray(settings.taskTemplates) ? settings.taskTemplates : [];
  const kept = saved.filter((t) => !(isObject(t) && t['id'] === id));
  return kept.length === saved.length ? undefined : { taskTemplates: kept };
}
