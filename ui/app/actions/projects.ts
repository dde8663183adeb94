// Projects: changing one (its key, archiving and restoring with their own messages),
// deleting one after asking, and creating one from a project template.
import type { ProjectActions, ProjectTemplate } from '../../data/actions';
import type { Project, ProjectPatch } from '../../data/records';
import { errorText } from '../../data/report';
import { ActionBase } from './base';

export class RootProjectActions extends ActionBase implements ProjectActions {
  /** Changes a project; a key change, archiving and restoring have their own messages. */
  async updateProject(project: Project, patch: ProjectPatch): Promise<Project | undefined> {
    if (patch.key !== undefined) {
      try {
        const changed = await this.store.updateProject(project.id, patch);
        await this.root.reload();
        this.root.boardVersion += 1;
        const key = changed.key ?? patch.key;
        this.feedback.toast(`Key changed to ${key}. Issues are now ${key}-1, ${key}-2…`);
        return changed;
      } catch (err) {
        const fields = (err as { fields?: Record<string, unknown> } | null)?.fields;
        const forKey = typeof fields?.['key'] === 'string' ? fields['key'] : undefined;
        this.feedback.error(forKey ?? `Couldn't change the key: ${errorText(err)}`);
        return undefined;
      }
    }
    const board =
      patch.sprintsEnabled !== undefined ||
      patch.sprintWeeks !== undefined ||
      patch.icon !== undefined ||
      patch.logo !== undefined;
    const changed = await this.root.change(() => this.store.updateProject(project.id, patch), {
      board,
    });
    if (!changed) return undefined;
    if (patch.archived !== undefined) {
      await this.root.reloadArchived();
      if (patch.archived) {
        this.feedback.toast(`Archived “${project.name}”`, {
          label: 'Undo',
          onClick: () => this.updateProject(project, { archived: false }),
        });
      } else {
        this.feedback.toast(`Restored “${project.name}”`);
      }
    }
    return changed;
  }

  /** Asks, then deletes a project and every task in it. */
  async deleteProject(project: Project, options: { open?: boolean } = {}): Promise<boolean> {
    const yes = await this.ask(
      `Delete “${project.name}”?`,
      "Every task in it is deleted too. This can't be undone.",
      'Delete project',
      true,
    );
    if (!yes) return false;
    const done = await this.wrapped(
      () => this.store.deleteProject(project.id),
      !!project.workspaceId,
    );
    if (!done) return false;
    await this.root.reloadArchived();
    if (options.open) this.root.go('projects');
    this.feedback.toast(`Deleted “${project.name}”`);
    return true;
  }

  /** Creates a personal project, with a project template's sections and tasks when given. */
  async createProject(
    name: string,
    color: string,
    template?: ProjectTemplate,
  ): Promise<Project | undefined> {
    const { recurrence } = this.store.capabilities;
    const sections = this.store.sections;
    const addLine = (line: string, projectId: string, sectionId: string | null) => {
      const fields = this.capture.parseLine(line);
      return this.store.addTask({
        title: fields.title,
        description: '',
        priority: fields.priority,
        dueDate: fields.dueDate,
        labels: fields.labels,
        recurrence: recurrence ? fields.recurrence : null,
        projectId,
        sectionId,
      });
    };
    const project = await this.root.change(async () => {
      const made = await this.store.addProject(name, color);
      if (template) {
        for (const line of template.tasks) await addLine(line, made.id, null);
        for (const section of template.sections) {
          const sectionId = sections ? (await sections.add(made.id, section.name)).id : null;
          for (const line of section.tasks) await addLine(line, made.id, sectionId);
        }
      }
      return made;
    });
    if (!project) return undefined;
    this.feedback.toast(`Created “${project.name}”`);
    return project;
  }
}
