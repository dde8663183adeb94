import { describe, expect, it } from 'vitest';
import { addDays, todayKey } from '../../data/model/dates';
import { AppRootState } from '../app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { captureSteps } from './capture';
import { rootActions } from './root-actions';

describe('actions with the quick-add steps', () => {
  it('reads project template lines with the quick-add parser', async () => {
    const store = new BrowserStore('vantle-test');
    const root = new AppRootState(store, { report: () => undefined, url: 'http://x/' });
    const toasts: string[] = [];
    const actions = rootActions({
      root,
      capture: captureSteps(root),
      confirm: async () => true,
      feedback: {
        toast: (text) => toasts.push(text),
        error: () => undefined,
        sound: () => undefined,
        alert: () => undefined,
        confetti: () => undefined,
      },
    });
    await root.start(() => () => undefined);
    const project = await actions.createProject('Errands', '#f97316', {
      tasks: ['Call the bank tomorrow p1 #calls every week'],
      sections: [],
    });
    expect(root.tasks.map((t) => [t.title, t.priority, t.dueDate, t.labels, t.projectId])).toEqual([
      ['Call the bank', 1, addDays(todayKey(), 1), ['calls'], project?.id],
    ]);
    expect(root.tasks[0]?.recurrence).toBeTruthy();
    expect(toasts).toEqual(['Created “Errands”']);
  });
});
