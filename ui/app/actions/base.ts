// What the actions of every subject share: the root they change, the feedback they
// give, the confirmation they ask for, the capture steps, and the wrapper that runs
// several store calls as one change.
import type { Feedback } from '../../data/feedback';
import { todayKey } from '../../data/model/dates';
import type { Task } from '../../data/records';
import type { AppRootState } from '../app-root.svelte';
import type { CaptureSteps } from './capture';

const DAY_MS = 86_400_000;

export type Ask = (
  title: string,
  description: string,
  confirmLabel?: string,
  destructive?: boolean,
) => Promise<boolean>;

export interface ActionDeps {
  root: AppRootState;
  feedback: Feedback;
  confirm: Ask;
  capture: CaptureSteps;
  /** Ends the multi-selection after a bulk action. */
  clearSelection?: () => void;
  now?: () => Date;
}

/** "s" when a count is not 1. */
export const plural = (n: number) => (n === 1 ? '' : 's');

export abstract class ActionBase {
  protected readonly root: AppRootState;
  protected readonly feedback: Feedback;
  protected readonly ask: Ask;
  protected readonly capture: CaptureSteps;
  protected readonly clearSelection: () => void;
  protected readonly now: () => Date;

  constructor(deps: ActionDeps) {
    this.root = deps.root;
    this.feedback = deps.feedback;
    this.ask = deps.confirm;
    this.capture = deps.capture;
    this.clearSelection = deps.clearSelection ?? (() => undefined);
    this.now = deps.now ?? (() => new Date());
  }

  protected get store() {
    return this.root.store;
  }

  protected today(): string {
    return todayKey(this.now());
  }

  /** The local day 86 400 000 ms from now. */
  protected tomorrow(): string {
    return todayKey(new Date(this.now().getTime() + DAY_MS));
  }

  protected isTeamProject(projectId: string | null | undefined): boolean {
    return !!projectId && !!this.root.projects.find((p) => p.id === projectId)?.workspaceId;
  }

  protected isTeamTask(task: Task): boolean {
    return !!task.issueKey || this.isTeamProject(task.projectId);
  }

  /**
   * A loaded task comes with all its sub-tasks; one fetched by id (done too long ago to be
   * loaded) has them only with the history.
   */
  protected async subtasksOf(task: Task): Promise<Task[]> {
    if (!this.root.tasks.some((t) => t.id === task.id)) await this.root.loadCompletedHistory();
    return this.root.tasks.filter((t) => t.parentId === task.id);
  }

  /** Runs several store calls as one wrapped change; true when all of them succeeded. */
  protected async wrapped(run: () => Promise<unknown>, board = false): Promise<boolean> {
    return (
      (await this.root.change(
        async () => {
          await run();
          return true;
        },
        { board },
      )) === true
    );
  }

  protected need<F>(op: F | undefined, what: string): F {
    if (!op) throw new Error(`This store doesn't keep ${what}`);
    return op;
  }
}
