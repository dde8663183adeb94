import { render, screen, within } from '@testing-library/svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it, vi } from 'vitest';
import { AppRootState } from '../../app/app-root.svelte';
import { createAppContext } from '../../app/create-app-context';
import TestHarness from '../../components/TestHarness.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import { todayClock } from '../../data/today-clock.svelte';
import ProjectsView from './ProjectsView.svelte';

describe('Projects overview', () => {
  it("shows a card's progress only once the tasks done long ago are loaded", async () => {
    const store = new BrowserStore('vantle-projects-view-test');
    const project = await store.addProject('Garden', '#22c55e');
    await store.addTask({ title: 'Prune', projectId: project.id });
    const old = await store.addTask({ title: 'Dig', projectId: project.id });
    await store.updateTask(old.id, { completedAt: '2020-04-01T10:00:00.000Z' });
    const root = new AppRootState(store, { report: () => undefined, url: 'http://x/' });
    await root.reload();

    // The whole list is held back until the test lets it go.
    const list = store.listTasks.bind(store);
    let release = () => undefined as void;
    vi.spyOn(store, 'listTasks').mockImplementationOnce(
      (options) => new Promise((done) => (release = () => done(list(options)))),
    );
    const ctx = createAppContext(root, todayClock, new ConfirmState(), new SvelteSet());
    render(TestHarness, { props: { ctx, view: ProjectsView } });
    const card = () => document.querySelector<HTMLElement>(`[data-project-card="${project.id}"]`)!;
    expect(within(card()).queryByText(/open/)).toBeNull();

    release();
    expect(await within(card()).findByText('1 open · 1 done')).toBeTruthy();
    expect(within(card()).getByText('50%')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Projects' })).toBeTruthy();
  });
});
