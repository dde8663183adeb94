// The changes views ask for, with their messages. Each one goes through the root's
// change wrapper (which reloads afterwards and reports a failure as "Something went
// wrong: …"), and only a change that succeeded gets its toast, sound or confetti.
// One object over the subject classes, so views call `ctx.actions.x(...)` whichever
// subject x belongs to.
import type { Actions } from '../../data/actions';
import type { QuickAddRecord } from '../../tasks/quick-add/add';
import type { ActionDeps } from './base';
import { RootBulkActions } from './bulk';
import { RootFocusActions } from './focus';
import { RootGrowthActions } from './growth';
import { RootProjectActions } from './projects';
import { RootTaskActions } from './tasks';
import { RootTemplateActions } from './templates';

export type RootActions = Actions & {
  /** Adds parsed lines one after another; stops at the first failure, which reports itself. */
  brainDump(records: readonly QuickAddRecord[]): Promise<number>;
};

export function rootActions(deps: ActionDeps): RootActions {
  const tasks = new RootTaskActions(deps);
  const bulk = new RootBulkActions(deps);
  const templates = new RootTemplateActions(deps);
  const projects = new RootProjectActions(deps);
  const growth = new RootGrowthActions(deps);
  const focus = new RootFocusActions(deps, tasks);
  return {
    open: (task) => tasks.open(task),
    update: (task, patch) => tasks.update(task, patch),
    toggle: (task) => tasks.toggle(task),
    duplicate: (task) => tasks.duplicate(task),
    remove: (task) => tasks.remove(task),
    addSubtask: (parent, title) => tasks.addSubtask(parent, title),
    addFromDialog: (input, open) => tasks.addFromDialog(input, open),
    addSampleTasks: () => tasks.addSampleTasks(),
    brainDump: (records) => tasks.brainDump(records),
    move: (list, taskId, target) => tasks.move(list, taskId, target),
    setTop3: (ids) => tasks.setTop3(ids),
    get top3() {
      return tasks.top3;
    },

    bulk: (ids, kind, projectId) => bulk.bulk(ids, kind, projectId),
    moveTasks: (list, day, where) => bulk.moveTasks(list, day, where),
    moveDueToTomorrow: () => bulk.moveDueToTomorrow(),
    moveOverdueToToday: () => bulk.moveOverdueToToday(),

    get templates() {
      return templates.templates;
    },
    applyTemplate: (template, options) => templates.applyTemplate(template, options),
    saveAsTemplate: (task) => templates.saveAsTemplate(task),
    deleteTemplate: (id) => templates.deleteTemplate(id),

    updateProject: (project, patch) => projects.updateProject(project, patch),
    deleteProject: (project, options) => projects.deleteProject(project, options),
    createProject: (name, color, template) => projects.createProject(name, color, template),

    setGoalCount: (goalId, day, count) => growth.setGoalCount(goalId, day, count),
    addGoal: (input) => growth.addGoal(input),
    updateGoal: (goal, patch) => growth.updateGoal(goal, patch),
    deleteGoal: (goal) => growth.deleteGoal(goal),
    addNote: (input) => growth.addNote(input),
    updateNote: (note, patch) => growth.updateNote(note, patch),
    moveNote: (ordered, id, target) => growth.moveNote(ordered, id, target),
    deleteListItem: (item) => growth.deleteListItem(item),
    deleteList: (list, close) => growth.deleteList(list, close),
    deleteNote: (note) => growth.deleteNote(note),
    saveGratitude: (day, lines) => growth.saveGratitude(day, lines),
    seedAffirmations: () => growth.seedAffirmations(),

    focus: (task) => focus.focus(task),
    changeFocus: (run) => focus.changeFocus(run),
    stopFocus: () => focus.stopFocus(),
    focusDone: () => focus.focusDone(),
    focusFinished: () => focus.focusFinished(),
  };
}
