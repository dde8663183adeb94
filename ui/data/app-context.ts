// The services every view below AppRoot receives.
import { getContext, setContext } from 'svelte';
import { captureSteps } from './actions/capture';
import { liveFeedback } from './actions/feedback';
import { RootActions, type CaptureSteps } from './actions/root-actions';
import { silentPlayer, type SoundPlayer } from './actions/sounds';
import type { TaskTemplate } from './actions/templates';
import type { AppRootState } from './app-root.svelte';
import type { ConfirmState } from './confirm.svelte';
import type { Project, Task } from './records';
import { toastError, type Reporter } from './report';
import type { Settings } from './settings';
import { LOCAL_TARGET, SERVER_TARGET, shrinkPicture } from './shrink-picture';
import { featureOn } from './store';
import type { TodayClock } from './today-clock.svelte';
import { UiState } from './ui-state.svelte';

export interface Selection {
  /** Selection mode is on (the bulk toolbar shows, even with nothing selected). */
  readonly active: boolean;
  readonly ids: string[];
  has(id: string): boolean;
  toggle(id: string): void;
  start(): void;
  /** Ends selection mode and clears the selection. */
  stop(): void;
}

export interface AppContext {
  readonly root: AppRootState;
  readonly clock: TodayClock;
  /** Open dialogs, selection mode, plan mode, sidebar and composer requests. */
  readonly ui: UiState;
  subtaskCount(taskId: string): { done: number; total: number } | undefined;
  project(id: string): Project | undefined;
  readonly projects: Project[];
  readonly labels: string[];
  labelColor(label: string): string | undefined;
  readonly order: {
    readonly mode: 'priority' | 'manual';
    set(mode: 'priority' | 'manual'): void;
    /** Moves a task of an ordered list to a target index (manual order). */
    move(list: readonly Task[], taskId: string, target: number): Promise<void>;
  };
  readonly selection: Selection;
  /** Every change a view asks for, with its messages, sounds and celebrations. */
  readonly actions: RootActions;
  /** Task templates offered to the composer; none when the site switched them off. */
  readonly templates: TaskTemplate[];
  applyTemplate: RootActions['applyTemplate'];
  /** Plays the named sounds; silent until a device player is installed. */
  readonly sounds: SoundPlayer;
  confirm(
    title: string,
    description: string,
    confirmLabel?: string,
    destructive?: boolean,
  ): Promise<boolean>;
  /** Server paths ("/v1/…") made absolute on the current server; other addresses unchanged. */
  imageSrc(address: string): string;
  /** Changes some settings keys; false when they could not be stored (already reported). */
  setSettings(patch: Partial<Settings>): Promise<boolean>;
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

export interface AppServices {
  capture?: CaptureSteps;
  sounds?: SoundPlayer;
  report?: Reporter;
}

export function createAppContext(
  root: AppRootState,
  clock: TodayClock,
  confirm: ConfirmState,
  selected: Set<string>,
  services: AppServices = {},
  ui: UiState = new UiState(),
): AppContext {
  const stopSelecting = () => {
    ui.selecting = false;
    selected.clear();
  };
  const sounds = services.sounds ?? silentPlayer;
  const actions = new RootActions({
    root,
    feedback: liveFeedback(() => sounds, services.report ?? toastError),
    confirm: (title, description, confirmLabel, destructive) =>
      confirm.ask(title, description, confirmLabel, destructive),
    capture: services.capture ?? captureSteps(root),
    clearSelection: stopSelecting,
  });
  const imageSrc = (address: string) =>
    address.startsWith('/v1/') ? (root.store.assetUrl?.(address) ?? address) : address;
  return {
    root,
    clock,
    ui,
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
      move: (list, taskId, target) => actions.move(list, taskId, target),
    },
    selection: {
      get active() {
        return ui.selecting;
      },
      get ids() {
        return [...selected];
      },
      has: (id) => selected.has(id),
      toggle: (id) => {
        if (selected.has(id)) selected.delete(id);
        else selected.add(id);
      },
      start: () => {
        selected.clear();
        ui.selecting = true;
      },
      stop: stopSelecting,
    },
    actions,
    get templates() {
      return actions.templates;
    },
    applyTemplate: (template, options) => actions.applyTemplate(template, options),
    sounds,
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
