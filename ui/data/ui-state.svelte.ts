// Interface state shared by the frame and the views that is not data: which dialogs
// and sheets are open, selection mode, the plan's mode, the sidebar and requests
// for My day's composer. It lives as long as AppRoot.
import { readText, writeText } from './storage';

export const SIDEBAR_KEY = 'vantle-sidebar';

export type PlanMode = 'agenda' | 'month';

/** The tabs of the Dreams page; the practice's two show only while it is on. */
export type DreamsTab = 'board' | 'affirmations' | 'gratitude';

/** The "What’s new" dialog: its title and, when not every release, the versions it lists. */
export interface WhatsNewRequest {
  title: string;
  /** Only releases newer than `after` and not newer than `upTo`. */
  range?: { after: string; upTo: string };
}

export class UiState {
  /** Selection mode (the bulk toolbar shows while it is on, even with nothing selected). */
  selecting = $state(false);
  paletteOpen = $state(false);
  shortcutsOpen = $state(false);
  /** The "New task" sheet, with the project to preselect (null: the one on screen or the Inbox). */
  newTask = $state<{ projectId: string | null } | null>(null);
  /** The "New project" dialog, with the place chosen at first ("personal" or a workspace id). */
  newProject = $state<{ where: string } | null>(null);
  /** The project whose settings dialog is open. */
  projectSettingsId = $state<string | null>(null);
  planMode = $state<PlanMode>('agenda');
  /** The Dreams page's tab, here so that other views can open it on a given tab. */
  dreamsTab = $state<DreamsTab>('board');
  /** A list a countdown asked the Lists page to show; the page takes it and clears it. */
  openListId = $state<string | null>(null);
  sidebarCollapsed = $state(false);
  /** The Brain dump dialog opened from the command palette. */
  brainDumpOpen = $state(false);
  /** The visualisation session fills the window while this is on. */
  visualizing = $state(false);
  /** The open "What’s new" dialog. */
  whatsNew = $state<WhatsNewRequest | null>(null);
  /** Whether this build follows a release feed, so "What’s new" can be offered. */
  releasesKnown = $state(false);
  /** Bumped each time quick add asks My day to open its composer with the focus in it. */
  composerRequest = $state(0);
  /** The last request My day acted on, so a later visit does not grab the focus again. */
  composerSeen = 0;

  constructor() {
    this.sidebarCollapsed = readText(SIDEBAR_KEY) === 'collapsed';
  }

  toggleSidebar(): void {
    this.sidebarCollapsed = !this.sidebarCollapsed;
    writeText(SIDEBAR_KEY, this.sidebarCollapsed ? 'collapsed' : 'open');
  }

  /** Whether a dialog, sheet or the palette is open, so single-key shortcuts stay quiet. */
  get modalOpen(): boolean {
    return (
      this.paletteOpen ||
      this.shortcutsOpen ||
      this.brainDumpOpen ||
      this.visualizing ||
      this.whatsNew !== null ||
      this.newTask !== null ||
      this.newProject !== null ||
      this.projectSettingsId !== null
    );
  }
}
