import { describe, expect, it } from 'vitest';
import { AppRootState } from '../app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { setup } from './test-actions';

const stored = () => localStorage.getItem('vantle-focus');

describe('focus actions', () => {
  it('starts a run of the configured minutes, closes the panel and keeps the run stored', async () => {
    const t = await setup();
    const task = await t.add({ title: 'Write the report' });
    await t.start();
    await t.root.setSettings({ focusMinutes: 50 });
    t.root.openTaskId = task.id;
    const before = Date.now();
    t.actions.focus(task);
    const run = t.root.focus!;
    expect(run).toMatchObject({ taskId: task.id, title: 'Write the report', duration: 3_000_000 });
    expect(run.endsAt! - before).toBeGreaterThanOrEqual(3_000_000);
    expect(run.endsAt! - before).toBeLessThan(3_001_000);
    expect(t.root.openTaskId).toBeNull();
    expect(JSON.parse(stored()!)).toEqual(run);
    // A new root (a restart, or a switch of back end) takes the stored run back.
    expect(new AppRootState(new BrowserStore('vantle-test'), { url: 'http://x/' }).focus).toEqual(
      run,
    );
    t.actions.stopFocus();
    expect([t.root.focus, stored()]).toEqual([null, null]);
  });

  it('"Done" completes the task once, with the ordinary completion\'s sound and toast', async () => {
    const t = await setup();
    const task = await t.add({ title: 'Write the report' });
    await t.start();
    t.actions.focus(task);
    await t.actions.focusDone();
    expect(t.root.focus).toBeNull();
    expect(stored()).toBeNull();
    expect(t.find(task.id)?.completedAt).toBeTruthy();
    expect(t.sounds).toEqual(['complete']);
    expect(t.toasts.map((x) => x.text)).toEqual(['Completed “Write the report”']);
  });

  it.each([
    { name: 'completed elsewhere', gone: false },
    { name: 'deleted meanwhile', gone: true },
  ])('"Done" on a task $name just ends the run', async ({ gone }) => {
    const t = await setup();
    const task = await t.add({ title: 'Write the report' });
    await t.start();
    t.actions.focus(task);
    if (gone) await t.store.deleteTask(task.id);
    else await t.completeNow(task);
    await t.root.reload();
    await t.actions.focusDone();
    expect(t.root.focus).toBeNull();
    expect([t.sounds, t.toasts, t.reported]).toEqual([[], [], []]);
  });

  it('the end plays its sound and raises the alert with the task to open', async () => {
    const t = await setup();
    const task = await t.add({ title: 'Write the report' });
    await t.start();
    t.actions.focus(task);
    t.actions.focusFinished();
    expect(t.sounds).toEqual(['focusDone']);
    expect(t.alerts).toEqual([
      { title: 'Focus time is up', body: 'Write the report', taskId: task.id },
    ]);
  });
});
