import { describe, expect, it, vi } from 'vitest';
import { setup } from './test-actions';

describe('projects', () => {
  it('archives with "Undo" that restores, and restores with its own toast', async () => {
    const t = await setup();
    const project = await t.store.addProject('Garden', '#22c55e');
    await t.start();
    await t.actions.updateProject(project, { archived: true });
    expect(t.root.projects.map((p) => p.name)).toEqual(['Inbox']);
    expect(t.root.archivedProjects.map((p) => p.name)).toEqual(['Garden']);
    expect(t.toasts.map((x) => x.text)).toEqual(['Archived “Garden”']);
    await t.undo();
    await vi.waitFor(() => expect(t.root.archivedProjects).toEqual([]));
    expect(t.root.projects.map((p) => p.name)).toEqual(['Inbox', 'Garden']);
    expect(t.toasts.map((x) => x.text)).toEqual(['Archived “Garden”', 'Restored “Garden”']);
  });

  it('reports a key the server refused with the field message', async () => {
    const t = await setup();
    const project = await t.store.addProject('App', '#22c55e');
    await t.start();
    const refusal = Object.assign(new Error('Invalid input'), {
      fields: { key: 'That key is taken' },
    });
    const update = vi.spyOn(t.store, 'updateProject').mockRejectedValueOnce(refusal);
    await t.actions.updateProject(project, { key: 'APP' });
    update.mockRejectedValueOnce(new Error('offline'));
    await t.actions.updateProject(project, { key: 'APP' });
    expect(t.reported).toEqual(['That key is taken', "Couldn't change the key: offline"]);
    update.mockRestore();
    await t.actions.updateProject(project, { key: 'APP' });
    expect(t.toasts.map((x) => x.text)).toEqual([
      'Key changed to APP. Issues are now APP-1, APP-2…',
    ]);
  });

  it('asks before deleting a project with its tasks', async () => {
    const t = await setup();
    const project = await t.store.addProject('Garden', '#22c55e');
    await t.add({ title: 'Dig', projectId: project.id });
    await t.start();
    expect(await t.actions.deleteProject(project, { open: true })).toBe(true);
    expect(t.asked).toEqual([
      [
        'Delete “Garden”?',
        "Every task in it is deleted too. This can't be undone.",
        'Delete project',
        'true',
      ],
    ]);
    expect(t.root.tasks).toEqual([]);
    expect(t.root.view).toBe('projects');
    expect(t.toasts.map((x) => x.text)).toEqual(['Deleted “Garden”']);
  });

  it('creates a project from a template with its sections and tasks', async () => {
    const t = await setup();
    await t.start();
    const project = await t.actions.createProject('Move house', '#f97316', {
      tasks: ['Book the van p1'],
      sections: [{ name: 'Packing', tasks: ['Boxes', 'Tape'] }],
    });
    const section = t.root.sections.find((s) => s.projectId === project?.id);
    expect(section?.name).toBe('Packing');
    expect(
      t.root.tasks.map((x) => [x.title, x.priority, x.sectionId, x.projectId === project?.id]),
    ).toEqual([
      ['Book the van', 1, null, true],
      ['Boxes', 4, section?.id, true],
      ['Tape', 4, section?.id, true],
    ]);
    expect(t.toasts.map((x) => x.text)).toEqual(['Created “Move house”']);
  });
});
