// The quick-add steps the actions use, from the quick-add work: reading a template
// line, resolving a project word and adding one parsed record.
import { addTaskFromQuickAdd, resolveProjectForAdd } from '../../tasks/quick-add/add';
import { parseQuickAdd } from '../../tasks/quick-add/parse';
import type { AppRootState } from '../app-root.svelte';
import type { CaptureSteps } from './root-actions';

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
