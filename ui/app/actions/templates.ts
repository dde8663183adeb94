// Task templates: the ones offered, applying one with its sub-tasks, saving a task as
// one and removing one.
import type { ApplyTemplateOptions, TemplateActions } from '../../data/actions';
import { newId, type Task } from '../../data/records';
import { featureOn } from '../../data/store';
import {
  savedTemplates,
  templateList,
  withoutTemplate,
  withTemplate,
  type TaskTemplate,
} from '../../data/templates';
import { ActionBase } from './base';

export class RootTemplateActions extends ActionBase implements TemplateActions {
  /** The templates offered, or none when the site switched templates off. */
  get templates(): TaskTemplate[] {
    if (!featureOn(this.root.site?.features, 'templates')) return [];
    return templateList(this.root.settings);
  }

  /** Adds a task with the template's sub-tasks; "Undo" removes it again. */
  async applyTemplate(
    template: TaskTemplate,
    options: ApplyTemplateOptions = {},
  ): Promise<Task | undefined> {
    const task = await this.root.change(async () => {
      const projectId = template.project
        ? await this.capture.resolveProjectForAdd(template.project)
        : options.projectId || (await this.capture.resolveProjectForAdd(options.project));
      const made = await this.store.addTask({
        title: template.title,
        description: template.description ?? '',
        priority: template.priority ?? 4,
        dueDate: options.dueDate ?? null,
        labels: [...(template.labels ?? [])],
        projectId,
      });
      for (const title of template.subtasks) {
        await this.store.addTask({
          title,
          description: '',
          priority: 4,
          dueDate: null,
          labels: [],
          parentId: made.id,
        });
      }
      return made;
    });
    if (!task) return undefined;
    const n = template.subtasks.length;
    this.feedback.toast(
      n > 0 ? `Added “${task.title}” with ${n} sub-tasks` : `Added “${task.title}”`,
      { label: 'Undo', onClick: () => this.wrapped(() => this.store.deleteTask(task.id)) },
    );
    return task;
  }

  /** Saves a task (with its sub-tasks' titles) as the newest template. */
  async saveAsTemplate(task: Task): Promise<TaskTemplate | undefined> {
    const project = this.root.projects.find((p) => p.id === task.projectId);
    const template: TaskTemplate = {
      id: `tpl-${newId()}`,
      name: task.title.trim() || task.title,
      title: task.title,
      ...(task.description ? { description: task.description } : {}),
      priority: task.priority,
      ...(task.labels.length > 0 ? { labels: [...task.labels] } : {}),
      project: project && !project.workspaceId && !project.isInbox ? project.name : null,
      subtasks: (await this.subtasksOf(task)).map((t) => t.title),
    };
    const saved = await this.root.setSettings({
      taskTemplates: withTemplate(savedTemplates(this.root.settings), template),
    });
    if (saved === false) return undefined;
    this.feedback.toast(
      `Saved “${task.title}” as a template. Use it from the composer's Template chip.`,
    );
    return template;
  }

  /** Hides a built-in template or removes a saved one. */
  async deleteTemplate(id: string): Promise<void> {
    const patch = withoutTemplate(this.root.settings, id);
    if (patch) await this.root.setSettings(patch);
  }
}
