// The local back end inside the desktop host: tasks, projects and sections live in
// the native store and are reached through its commands; results and error texts
// pass through unchanged. Goals and notes, which the native store does not keep,
// live in the web view's local storage.
import { invokeHost, type DesktopHost } from './host';
import { LocalGoals } from './local-goals';
import { LocalNotes } from './local-notes';
import { readPictureAsDataUrl } from './picture';
import type { NewTask, Project, ProjectPatch, Section, Task, TaskPatch } from './records';
import { KEYS, pageStorage } from './storage';
import { LOCAL_CAPABILITIES, type ClientStore } from './store';

export class NativeStore implements ClientStore {
  readonly capabilities = LOCAL_CAPABILITIES;
  private readonly goals: LocalGoals;
  private readonly notes: LocalNotes;

  constructor(
    private readonly host: DesktopHost,
    storage: Storage | undefined = pageStorage(),
  ) {
    this.goals = new LocalGoals(KEYS.goals, storage);
    this.notes = new LocalNotes(KEYS.notes, storage);
  }

  private call<T>(cmd: string, args: object = {}): Promise<T> {
    return invokeHost<T>(this.host, cmd, args);
  }

  listTasks = () => this.call<Task[]>('list_tasks');
  listProjects = () => this.call<Project[]>('list_projects');
  listArchivedProjects = () => this.call<Project[]>('list_archived_projects');
  addTask = (input: NewTask) => this.call<Task>('add_task', { input });
  updateTask = (id: string, patch: TaskPatch) => this.call<Task>('update_task', { id, patch });
  deleteTask = async (id: string) => {
    await this.call('delete_task', { id });
  };
  addProject = (name: string, color: string) => this.call<Project>('add_project', { name, color });
  updateProject = (id: string, patch: ProjectPatch) =>
    this.call<Project>('update_project', { id, patch });
  deleteProject = async (id: string) => {
    await this.call('delete_project', { id });
  };
  listSections = () => this.call<Section[]>('list_sections');
  addSection = (projectId: string, name: string) =>
    this.call<Section>('add_section', { projectId, name });
  deleteSection = async (id: string) => {
    await this.call('delete_section', { id });
  };
  search = (query: string) => this.call<Task[]>('search_tasks', { query });

  listGoals = () => this.goals.listGoals();
  addGoal: LocalGoals['addGoal'] = (input) => this.goals.addGoal(input);
  updateGoal: LocalGoals['updateGoal'] = (id, patch) => this.goals.updateGoal(id, patch);
  deleteGoal: LocalGoals['deleteGoal'] = (id) => this.goals.deleteGoal(id);
  setGoalCheck: LocalGoals['setGoalCheck'] = (goalId, day, count) =>
    this.goals.setGoalCheck(goalId, day, count);

  listNotes = () => this.notes.listNotes();
  addNote: LocalNotes['addNote'] = (input) => this.notes.addNote(input);
  updateNote: LocalNotes['updateNote'] = (id, patch) => this.notes.updateNote(id, patch);
  deleteNote: LocalNotes['deleteNote'] = (id) => this.notes.deleteNote(id);

  uploadImage = (picture: Blob) => readPictureAsDataUrl(picture);
}
