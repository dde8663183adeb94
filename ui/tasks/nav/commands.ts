// What navigation's entries do: one place for the steps the palette, the key handler,
// the sidebar and the desktop shell's quick-add event share.
import type { AppContext } from '../../data/app-context';
import { isKnownView, viewAllowed } from '../../data/views';
import { viewHidden } from './nav-items';
import type { PaletteCommand } from './palette';

type Nav = Pick<AppContext, 'root' | 'ui' | 'selection' | 'setSettings'>;

/** Shows a view: closes the palette and the task panel and clears the search. */
export function goTo(ctx: Nav, view: string): void {
  ctx.ui.paletteOpen = false;
  ctx.root.go(view);
}

export function openProject(ctx: Nav, id: string): void {
  ctx.ui.paletteOpen = false;
  ctx.root.openProject(id);
}

/** Quick add: My day with its composer open and focused, whatever was showing. */
export function quickAdd(ctx: Nav): void {
  ctx.ui.paletteOpen = false;
  ctx.root.go('home');
  ctx.ui.composerRequest += 1;
}

export function toggleTheme(ctx: Nav): void {
  void ctx.setSettings({ theme: ctx.root.theme === 'dark' ? 'light' : 'dark' });
}

export function toggleSelection(ctx: Nav): void {
  if (ctx.selection.active) ctx.selection.stop();
  else ctx.selection.start();
}

/** Runs a palette action by id. */
export function runAction(ctx: Nav, id: string): void {
  const { ui, root } = ctx;
  switch (id) {
    case 'new-task':
      return quickAdd(ctx);
    case 'new-task-details':
      ui.newTask = { projectId: null };
      return;
    case 'new-project':
      ui.newProject = { where: 'personal' };
      return;
    case 'theme':
      return toggleTheme(ctx);
    case 'sidebar':
      return ui.toggleSidebar();
    case 'density':
      void ctx.setSettings({
        density: root.settings.density === 'compact' ? 'comfortable' : 'compact',
      });
      return;
    case 'select':
      return ctx.selection.start();
    case 'brain-dump':
      ui.brainDumpOpen = true;
      return;
    case 'month':
      ui.planMode = 'month';
      return goTo(ctx, 'plan');
    case 'matrix':
      return goTo(ctx, 'matrix');
    case 'review':
      return goTo(ctx, 'review');
    case 'new-filter':
      return goTo(ctx, 'filters');
    case 'shortcuts':
      ui.shortcutsOpen = true;
      return;
    case 'visualize':
      ui.visualizing = true;
      return;
    case 'whats-new':
      ui.whatsNew = { title: 'What’s new' };
      return;
  }
}

/** Runs a chosen palette entry; the palette is already closed. */
export function runPaletteCommand(ctx: Nav, command: PaletteCommand): void {
  switch (command.kind) {
    case 'action':
      return runAction(ctx, command.id);
    case 'view':
      return goTo(ctx, command.view);
    case 'project':
      return openProject(ctx, command.id);
    case 'task':
      void ctx.root.openTask(command.id);
      return;
    case 'search':
      ctx.root.openTaskId = null;
      ctx.root.setSearch(command.query);
      return;
  }
}

/** Runs a single-key shortcut's action. */
export function runShortcut(ctx: Nav, action: string, view?: string): void {
  if (view) return goTo(ctx, view);
  switch (action) {
    case 'add':
      return quickAdd(ctx);
    case 'search':
      ctx.ui.paletteOpen = true;
      return;
    case 'select':
      return toggleSelection(ctx);
    case 'help':
      ctx.ui.shortcutsOpen = true;
      return;
  }
}

/** Whether a view exists in this build and is switched on (hiddenNav aside). */
export function viewAvailable(root: AppContext['root'], id: string): boolean {
  return isKnownView(id) && viewAllowed(id, root.site?.features, root.settings, root.store);
}

/** Whether a view can be reached now: available and not hidden by the person. */
export function viewShown(root: AppContext['root'], id: string): boolean {
  return !viewHidden(id, root.settings, (v) => viewAvailable(root, v));
}
