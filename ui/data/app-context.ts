// The services every view below AppRoot receives.
import { getContext, setContext } from 'svelte';
import type { AppRootState } from './app-root.svelte';
import type { ConfirmState } from './confirm.svelte';
import type { Project, Task, TaskPatch } from './records';
import type { Settings } from './settings';
import { LOCAL_TARGET, SERVER_TARGET, shrinkPicture } from './shrink-picture';
import { featureOn } from './store';
import type { TodayClock } from './today-clock.svelte';

export interface Selection {
  readonly active: boolean;
  has(id: string): boolean;
  toggle(id: string): void;
}

export interface AppContext {
  readonly root: AppRootState;
  readonly clock: TodayClock;
  subtaskCount(taskId: string): { done: number; total: number } | undefined;
  project(id: string): Project | undefined;
  readonly projects: Project[];
  readonly labels: string[];
  labelColor(label: string): string | undefined;
  readonly order: {
    readonly mode: 'priority' | 'manual';
    set(mode: 'priority' | 'manual'): void;
  };
  readonly selection: Selection;
  readonly actions: {
    open(task: Task): void;
    update(task: Task, patch: TaskPatch): Promise<Task | undefined>;
  };
  confirm(
    title: string,
    description: string,
    confirmLabel?: string,
    destructive?: boolean,
  ): Promise<boolean>;
  /** Server paths ("/v1/…") made absolute on the current server; other addresses unchanged. */
  imageSrc(address: string): string;
  setSettings(patch: Partial<Settings>): Promise<void>;
  /** Present only when the store can take pictures and the site allows uploads. */
  readonly images?: {
    upload(picture: Blob): Promise<string>;
    src(address: string): string;
  };
}

const KEY = Symbol('vantle-app-context');

export function provideAppContext(ctx: AppContext): void {
  setContext(KEY, ctx);
}

export function appContext(): AppContext {
  const ctx = getContext<AppContext | undefined>(KEY);
  if (!ctx) throw new Error('AppContext is only available below AppRoot');
  return ctx;
}

export function createAppContext(
  root: AppRootState,
  clock: TodayClock,
  confirm: ConfirmState,
  selected: Set<string>,
): AppContext {
  const imageSrc = (address: string) =>
    address.startsWith('/v1/') ? (root.store.assetUrl?.(address) ?? address) : address;
  return {
    root,
    clock,
    subtaskCount(taskId) {
      const subs = root.tasks.filter((t) => t.parentId === taskId);
      if (subs.length === 0) return undefined;
      return { done: subs.filter((t) => t.completedAt).length, total: subs.length };
    },
    project: (id) => root.projects.find((p) => p.id === id),
    get projects() {
      return root.projects;
    },
    get labels() {
      return root.labels;
    },
    labelColor: (label) => root.settings.labelColors?.[label.toLowerCase()],
    order: {
      get mode() {
        return root.settings.taskOrder === 'manual' ? 'manual' : 'priority';
      },
      set: (mode) => void root.setSettings({ taskOrder: mode }),
    },
    selection: {
      get active() {
        return selected.size > 0;
      },
      has: (id) => selected.has(id),
      toggle: (id) => {
        if (selected.has(id)) selected.delete(id);
        else selected.add(id);
      },
    },
    actions: {
      open: (task) => root.openTask(task.id),
      update: (task, patch) => root.update(task, patch),
    },
    confirm: (title, description, confirmLabel, destructive) =>
      confirm.ask(title, description, confirmLabel, destructive),
    imageSrc,
    setSettings: (patch) => root.setSettings(patch),
    get images() {
      const upload = root.store.uploadImage;
      if (!upload || !featureOn(root.site?.features, 'uploads')) return undefined;
      const target = root.store.assetUrl ? SERVER_TARGET : LOCAL_TARGET;
      return {
        upload: async (picture: Blob) =>
          upload.call(root.store, await shrinkPicture(picture, target)),
        src: imageSrc,
      };
    },
  };
}
