// The focus timer's run: started on a task, changed by the timer's buttons, ended by
// "Done" (which completes the task through the ordinary completion) or "Stop".
import type { FocusActions, TaskActions } from '../../data/actions';
import type { FocusRun, Task } from '../../data/records';
import { startRun } from '../../growth/focus/focus-run';
import { ActionBase, type ActionDeps } from './base';

export const DEFAULT_FOCUS_MINUTES = 25;

export class RootFocusActions extends ActionBase implements FocusActions {
  private readonly tasks: Pick<TaskActions, 'toggle'>;

  constructor(deps: ActionDeps, tasks: Pick<TaskActions, 'toggle'>) {
    super(deps);
    this.tasks = tasks;
  }

  focus(task: Task): void {
    const minutes = this.root.settings.focusMinutes ?? DEFAULT_FOCUS_MINUTES;
    this.root.setFocus(startRun(task, minutes, this.now().getTime()));
    this.root.openTaskId = null;
  }

  changeFocus(run: FocusRun): void {
    this.root.setFocus(run);
  }

  stopFocus(): void {
    this.root.setFocus(null);
  }

  async focusDone(): Promise<void> {
    const run = this.root.focus;
    this.root.setFocus(null);
    if (!run) return;
    const task = this.root.knownTasks.find((t) => t.id === run.taskId);
    if (task && !task.completedAt) await this.tasks.toggle(task);
  }

  focusFinished(): void {
    const run = this.root.focus;
    if (!run) return;
    this.feedback.sound('focusDone');
    this.feedback.alert('Focus time is up', run.title, run.taskId);
  }
}
