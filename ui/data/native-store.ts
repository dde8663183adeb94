// The local back end inside the desktop host: tasks, projects and sections live in
// the native store and are reached through its commands; results and error texts
// pass through unchanged. Goals and notes are the core's too, in tables of their own.
import type { Host } from './host';
import type { ListTasksOptions } from './model/completed-window';
import { LocalStorageImport, NativeGoals, NativeNotes } from './native-growth';
import { INLINE_IMAGES } from './picture';
import type { NewTask, ProjectPatch, TaskPatch, TaskUpdateOptions } from './records';
import { pageStorage } from './storage';
import { LOCAL_CAPABILITIES, type ClientStore, type SectionStore, type TaskSearch } from './store';

export class NativeStore implements ClientStore {
  readonly capabilities = LOCAL_CAPABILITIES;
  readonly goals: NativeGoals;
  readonly notes: NativeNotes;
  readonly images = INLINE_IMAGES;

  constructor(
    private readonly host: Host,
    storage: Storage | undefined = pageStorage(),
  ) {
    const before = new LocalStorageImport(host, storage);
    this.goals = new NativeGoals(host, before);
    this.notes = new NativeNotes(host, before);
  }

  // The core leaves older completions out itself, so they are never read or sent.
  listTasks = ({ completedSince }: ListTasksOptions = {}) =>
    completedSince === undefined
      ? this.host.invoke('list_tasks')
      : this.host.invoke('list_tasks', { completedSince });
  listProjects = () => this.host.invoke('list_projects');
  listArchivedProjects = () => this.host.invoke('list_archived_projects');
  addTask = (input: NewTask) => this.host.invoke('add_task', { input });
  updateTask = (id: string, patch: TaskPatch, options: TaskUpdateOptions = {}) => {
    const { dropOccurrenceId } = options;
    return this.host.invoke('update_task', {
      id,
      patch,
      ...(dropOccurrenceId ? { dropOccurrenceId } : {}),
    });
  };
  deleteTask = async (id: string) => {
    await this.host.invoke('delete_task', { id });
  };
  addProject = (name: string, color: string) => this.host.invoke('add_project', { name, color });
  updateProject = (id: string, patch: ProjectPatch) =>
    this.host.invoke('update_project', { id, patch });
  deleteProject = async (id: string) => {
    await this.host.invoke('delete_project', { id });
  };

  readonly sections: SectionStore = {
    list: () => this.host.invoke('list_sections'),
    add: (projectId, name) => this.host.invoke('add_section', { projectId, name }),
    delete: async (id) => {
      await this.host.invoke('delete_section', { id });
    },
  };

  readonly search: TaskSearch = {
    tasks: (query) => this.host.invoke('search_tasks', { query }),
  };
}
