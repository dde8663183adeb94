import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { SvelteSet } from 'svelte/reactivity';
import { describe, expect, it } from 'vitest';
import { createAppContext } from '../../app/create-app-context';
import { AppRootState } from '../../app/app-root.svelte';
import { BrowserStore } from '../../data/browser-store';
import { ConfirmState } from '../../data/confirm.svelte';
import { todayClock } from '../../data/today-clock.svelte';
import { UiState } from '../../data/ui-state.svelte';
import NewProjectDialog from './NewProjectDialog.svelte';
import TestHarness from '../../components/TestHarness.svelte';

async function setup(failAdd = false) {
  const store = new BrowserStore('vantle-dialog-test');
  if (failAdd) store.addProject = () => Promise.reject(new Error('disk full'));
  const reported: string[] = [];
  const root = new AppRootState(store, { report: (m) => reported.push(m), url: 'http://x/' });
  await root.reload();
  const ui = new UiState();
  const ctx = createAppContext(root, todayClock, new ConfirmState(), new SvelteSet(), {}, ui);
  render(TestHarness, { props: { ctx, view: NewProjectDialog } });
  ui.newProject = { where: 'personal' };
  const name = (await screen.findByRole('textbox', { name: 'Name' })) as HTMLInputElement;
  const create = screen.getByRole('button', { name: 'Create project' }) as HTMLButtonElement;
  return { store, root, ui, name, create, reported };
}

describe('New project dialog', () => {
  it('creates from a template, opens the project and closes; reopening starts over', async () => {
    const { root, ui, name, create } = await setup();
    expect(create.disabled).toBe(true);
    await fireEvent.input(name, { target: { value: '   ' } });
    expect(create.disabled).toBe(true);
    await fireEvent.input(name, { target: { value: '' } });
    await fireEvent.click(screen.getByRole('radio', { name: /Event planning/ }));
    expect(name.value).toBe('Event planning');
    expect(create.disabled).toBe(false);
    await fireEvent.input(name, { target: { value: '  Party  ' } });
    await fireEvent.click(create);

    await waitFor(() => expect(ui.newProject).toBeNull());
    const made = root.projects.find((p) => p.name === 'Party');
    expect(made?.color).toBe('#8b5cf6');
    expect([root.view, root.projectId]).toEqual(['project', made?.id]);
    expect(root.sections.filter((s) => s.projectId === made?.id).map((s) => s.name)).toEqual([
      'Plan',
      'Prepare',
      'Day of',
    ]);
    expect(root.tasks.filter((t) => t.projectId === made?.id)).toHaveLength(9);

    ui.newProject = { where: 'personal' };
    const again = (await screen.findByRole('textbox', { name: 'Name' })) as HTMLInputElement;
    expect(again.value).toBe('');
    const blank = screen.getByRole('radio', { name: /Blank/ });
    expect(blank.getAttribute('aria-checked')).toBe('true');
  });

  it('keeps the dialog and the typed name when creating fails', async () => {
    const { ui, name, create, reported } = await setup(true);
    await fireEvent.input(name, { target: { value: 'Taxes' } });
    await fireEvent.click(create);
    await waitFor(() => expect(reported).toEqual(['Something went wrong: disk full']));
    expect(ui.newProject).not.toBeNull();
    expect((screen.getByRole('textbox', { name: 'Name' }) as HTMLInputElement).value).toBe('Taxes');
    expect(create.disabled).toBe(false);
  });
});
