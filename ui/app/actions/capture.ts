// The quick-add steps the actions use, from the quick-add work: reading a template
// line, resolving a project word and adding one parsed record.
import {
  addTaskFromQuickAdd,
  resolveProjectForAdd,
  type QuickAddRecord,
} from '../../tasks/quick-add/add';
import { parseQuickAdd } from '../../data/model/quick-add/parse';
import type { AppRootState } from '../app-root.svelte';
import type { Task } from '../../data/records';

/** A template task line read into task fields. */
export interface TemplateLineFields {
  title: string;
  priority: number;
  dueDate: string | null;
  labels: string[];
  recurrence: string | null;
}

/** The quick-add steps the capture work provides. */
export interface CaptureSteps {
  /** The project id for a project word: the Inbox without one, else a match or a new project. */
  resolveProjectForAdd(word: string | null | undefined): Promise<string>;
  /** Adds one record without a toast; reports its own failure and then gives undefined. */
  addTaskFromQuickAdd(
    record: QuickAddRecord,
    lockedProjectId?: string | null,
    sectionId?: string | null,
  ): Promise<Task | undefined>;
  /** Reads one template task line. */
  parseLine(text: string): TemplateLineFields;
}

export function captureSteps(root: AppRootState): CaptureSteps {
  return {
    resolveProjectForAdd: (word) => resolveProjectForAdd(root, word),
    addTaskFromQuickAdd: (record, lockedProjectId, sectionId) =>
      addTaskFromQuickAdd(root, record, lockedProjectId, sectionId),
    parseLine: (line) => {
      const { title, priority, dueDate, labels, recurrence } = parseQuickAdd(line);
      return { title, priority, dueDate, labels, recurrence };
    },
  };
}
