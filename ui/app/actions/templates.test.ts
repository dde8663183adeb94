import { describe, expect, it, vi } from 'vitest';
import type { Task } from '../../data/records';
import { BUILT_IN_TEMPLATES, templateSummary, type TaskTemplate } from '../../data/templates';
import { setup, TODAY } from './test-actions';

describe('templates', () => {
  it('applies a built-in template with its sub-tasks; "Undo" removes it', async () => {
    const t = await setup();
    await t.start();
    const bills = BUILT_IN_TEMPLATES.find((x) => x.id === 'tpl-bills')!;
    const task = await t.actions.applyTemplate(bills, { dueDate: TODAY });
    expect(task).toMatchObject({
      title: 'Pay the monthly bills',
      priority: 2,
      labels: ['bills'],
      dueDate: TODAY,
      projectId: 'inbox',
    });
    expect(t.root.tasks.filter((x) => x.parentId === task!.id).map((x) => x.title)).toEqual(
      bills.subtasks,
    );
    expect(t.toasts.map((x) => x.text)).toEqual(['Added “Pay the monthly bills” with 5 sub-tasks']);
    await t.undo();
    expect(t.root.tasks).toEqual([]);
  });

  it('resolves a template project by name and leaves out " with …" without sub-tasks', async () => {
    const t = await setup();
    await t.start();
    const template: TaskTemplate = {
      id: 'tpl-x',
      name: 'X',
      title: 'X',
      project: 'Garden',
      subtasks: [],
    };
    const task = await t.actions.applyTemplate(template);
    expect(t.root.projects.find((p) => p.id === task?.projectId)?.name).toBe('Garden');
    expect(t.toasts.map((x) => x.text)).toEqual(['Added “X”']);
  });

  it('puts the task in the given project, or a new one named by the composer', async () => {
    const t = await setup();
    const work = await t.store.addProject('Work', '#3b82f6');
    await t.start();
    const trip = BUILT_IN_TEMPLATES.find((x) => x.id === 'tpl-trip')!;
    const inWork = await t.actions.applyTemplate(trip, { projectId: work.id, project: 'Ignored' });
    expect(inWork?.projectId).toBe(work.id);
    const inNew = await t.actions.applyTemplate(trip, { project: 'Garden_Club' });
    expect(t.root.projects.find((p) => p.id === inNew?.projectId)?.name).toBe('Garden_Club');
    // A template's own project wins over the composer's.
    const own = await t.actions.applyTemplate(
      { ...trip, id: 'tpl-own', project: 'Work' },
      { projectId: 'inbox' },
    );
    expect(own?.projectId).toBe(work.id);
    expect(t.root.projects.map((p) => p.name).filter((n) => n === 'Ignored')).toEqual([]);
  });

  it('summarises a template under its name in the composer menu', () => {
    const summary = (subtasks: string[]) =>
      templateSummary({ id: 'x', name: 'X', title: 'Do X', subtasks });
    expect(summary([])).toBe('Do X');
    expect(summary(['A'])).toBe('1 sub-tasks · A');
    expect(summary(['A', 'B', 'C', 'D'])).toBe('4 sub-tasks · A, B, C');
  });

  it('saves a task as a template, newest first, keeping at most 50', async () => {
    const t = await setup();
    const home = await t.store.addProject('Home', '#22c55e');
    const task = await t.add({
      title: '  Clean up  ',
      description: 'weekly',
      priority: 2,
      labels: ['chores'],
      projectId: home.id,
    });
    await t.add({ title: 'Kitchen', parentId: task.id });
    await t.start();
    const old = Array.from({ length: 50 }, (_, i) => ({
      id: `tpl-old-${i}`,
      name: `Old ${i}`,
      title: `Old ${i}`,
      subtasks: [],
    }));
    t.root.settings = { ...t.root.settings, taskTemplates: old };
    const saved = await t.actions.saveAsTemplate(task);
    expect(saved).toMatchObject({
      name: 'Clean up',
      title: '  Clean up  ',
      description: 'weekly',
      priority: 2,
      labels: ['chores'],
      project: 'Home',
      subtasks: ['Kitchen'],
    });
    expect(saved?.id).toMatch(/^tpl-[0-9a-f-]{36}$/);
    const list = (await t.store.settings.load()).taskTemplates as TaskTemplate[];
    expect(list).toHaveLength(50);
    expect(list[0]?.id).toBe(saved?.id);
    expect(list.at(-1)?.id).toBe('tpl-old-48');
    expect(t.toasts.map((x) => x.text)).toEqual([
      "Saved “  Clean up  ” as a template. Use it from the composer's Template chip.",
    ]);
    // An Inbox task keeps no project name.
    const loose = await t.actions.saveAsTemplate((await t.add({ title: 'Loose' })) as Task);
    expect(loose?.project).toBeNull();
    expect(loose).not.toHaveProperty('labels');
  });

  it('hides a built-in template once and removes a saved one', async () => {
    const t = await setup();
    await t.start();
    const mine: TaskTemplate = { id: 'tpl-mine', name: 'Mine', title: 'Mine', subtasks: [] };
    t.root.settings = { ...t.root.settings, taskTemplates: [mine] };
    expect(t.actions.templates.map((x) => x.id)).toEqual([
      'tpl-mine',
      'tpl-bills',
      'tpl-trip',
      'tpl-review',
      'tpl-meeting',
    ]);
    await t.actions.deleteTemplate('tpl-trip');
    const save = vi.spyOn(t.store.settings, 'save');
    await t.actions.deleteTemplate('tpl-trip');
    expect(save).not.toHaveBeenCalled();
    await t.actions.deleteTemplate('tpl-mine');
    expect(await t.store.settings.load()).toMatchObject({
      hiddenTemplates: ['tpl-trip'],
      taskTemplates: [],
    });
    expect(t.actions.templates.map((x) => x.id)).toEqual([
      'tpl-bills',
      'tpl-review',
      'tpl-meeting',
    ]);

    t.root.site = { features: { templates: false } };
    expect(t.actions.templates).toEqual([]);
  });

  it('shows no success toast when the settings cannot be saved', async () => {
    const t = await setup();
    const task = await t.add({ title: 'A' });
    await t.start();
    vi.spyOn(t.store.settings, 'save').mockRejectedValue(new Error('quota'));
    expect(await t.actions.saveAsTemplate(task)).toBeUndefined();
    expect(t.toasts).toEqual([]);
    expect(t.reported).toEqual(["Couldn't save settings: quota"]);
  });
});
