// Test helper: the root actions over a browser store, with the feedback, the
// confirmation answers and the cleared selections recorded.
import { expect } from 'vitest';
import { BrowserStore } from '../../data/browser-store';
import type { ToastButton } from '../../data/feedback';
import { addDays, todayKey } from '../../data/model/dates';
import type { NewTask, Task } from '../../data/records';
import { AppRootState } from '../app-root.svelte';
import type { CaptureSteps } from './capture';
import { rootActions } from './root-actions';

export const TODAY = todayKey();
export const TOMORROW = todayKey(new Date(Date.now() + 86_400_000));
export const YESTERDAY = addDays(TODAY, -1);
const noQuickAdd = () => () => undefined;

export async function setup(answer = true) {
  const store = new BrowserStore('vantle-test');
  const reported: string[] = [];
  const root = new AppRootState(store, { report: (m) => reported.push(m), url: 'http://x/' });
  const toasts: { text: string; button?: ToastButton | undefined }[] = [];
  const sounds: string[] = [];
  const confetti: number[] = [];
  const alerts: { title: string; body: string; taskId?: string | undefined }[] = [];
  const asked: string[][] = [];
  let cleared = 0;
  // The capture steps are the quick-add work's; here they add plainly through the wrapper.
  const capture: CaptureSteps = {
    resolveProjectForAdd: async (word) => {
      if (!word) return 'inbox';
      const found = (await store.listProjects()).find((p) => p.name === word);
      return found ? found.id : (await store.addProject(word, '#ef4444')).id;
    },
    addTaskFromQuickAdd: (record) =>
      root.change(() =>
        store.addTask({
          title: record.title,
          description: record.description ?? '',
          priority: record.priority,
          dueDate: record.dueDate,
          labels: record.labels,
        }),
      ),
    parseLine: (line) => {
      const p1 = line.endsWith(' p1');
      return {
        title: p1 ? line.slice(0, -3) : line,
        priority: p1 ? 1 : 4,
        dueDate: null,
        labels: [],
        recurrence: null,
      };
    },
  };
  const actions = rootActions({
    root,
    capture,
    feedback: {
      toast: (text, button) => toasts.push({ text, button }),
      error: (m) => reported.push(m),
      sound: (name) => sounds.push(name),
      confetti: (s) => confetti.push(s),
      alert: (title, body, taskId) => alerts.push({ title, body, taskId }),
    },
    confirm: async (...question) => {
      asked.push(question.map(String));
      return answer;
    },
    clearSelection: () => (cleared += 1),
  });
  const start = () => root.start(noQuickAdd);
  const add = (input: NewTask) => store.addTask(input);
  const completeNow = (task: Task) =>
    store.updateTask(task.id, { completedAt: new Date().toISOString() });
  const find = (id: string) => root.tasks.find((t) => t.id === id);
  const undo = async (i = toasts.length - 1) => {
    expect(toasts[i]?.button?.label).toBe('Undo');
    await toasts[i]!.button!.onClick();
  };
  return {
    store,
    root,
    actions,
    reported,
    toasts,
    sounds,
    confetti,
    alerts,
    asked,
    cleared: () => cleared,
    start,
    add,
    completeNow,
    find,
    undo,
  };
}
