// The services every view below AppRoot receives. The app builds them; views reach
// them through `appContext()` and depend only on the shapes declared here.
import { getContext, setContext } from 'svelte';
import type { Actions } from './actions';
import type { LiveState } from './live-state';
import type { Project, Task } from './records';
import type { Settings } from './settings';
import type { SoundPlayer } from './sounds';
import type { TaskTemplate } from './templates';
import type { TodayClock } from './today-clock.svelte';
import type { UiState } from './ui-state.svelte';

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
  readonly root: LiveState;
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
  readonly actions: Actions;
  /** Task templates offered to the composer; none when the site switched them off. */
  readonly templates: TaskTemplate[];
  applyTemplate: Actions['applyTemplate'];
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
