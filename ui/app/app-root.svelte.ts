// The live state between the store and every view: the loaded lists, the settings,
// the current view and the header search. Views change data only through `change`,
// which reloads everything afterwards.
import { untrack } from 'svelte';
import { recentSince } from '../data/model/completed-window';
import { todayKey } from '../data/model/dates';
import type {
  FocusRun,
  GoalBook,
  Note,
  Project,
  Section,
  Task,
  TaskPatch,
  TaskUpdateOptions,
  UpdatedTask,
} from '../data/records';
import type { LiveState } from '../data/live-state';
import { errorText, toastError, type Reporter } from '../data/report';
import {
  applySettings,
  effectiveTheme,
  initialSettings,
  migrateFilters,
  type Settings,
} from '../data/settings';
import type { SiteInfo } from '../data/site';
import { isObject, KEYS, readText, removeKey, writeText } from '../data/storage';
import { NotificationFeed } from '../data/notification-feed.svelte';
import type { PushEnv } from '../data/push';
import { PushSwitch } from '../data/push-switch.svelte';
import { featureOn, type Capabilities, type ClientStore, type RemoteLink } from '../data/store';
import { isKnownView, queryValue, startViewOf, viewAllowed } from '../data/views';
import { restoreRun } from '../growth/focus/focus-run';

export const SEARCH_DELAY_MS = 220;
/**
 * Completed tasks of this many local days, today's included, are loaded without being
 * asked for: My day counts today's, the weekly review this week's and the one before.
 */
export const RECENT_DAYS = 14;

/** How often the notification list is read while the live connection is not up. */
export const NOTIFICATION_POLL_MS = 30_000;

/**
 * Resolves once the page has drawn its next frame; at once where nothing is drawn
 * (no frames, or a hidden page, whose frames may not come for a long time).
 */
function afterNextPaint(): Promise<void> {
  if (typeof requestAnimationFrame !== 'function' || typeof document === 'undefined') {
    return Promise.resolve();
  }
  if (document.hidden) return Promise.resolve();
  return new Promise((done) => {
    // Frames can stop while waiting (the window hidden); the change is stored anyway.
    const late = setTimeout(done, 200);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(late);
        done();
      }, 0),
    );
  });
}

export interface AppRootOptions {
  site?: SiteInfo | undefined;
  report?: Reporter;
  /** The page address whose "view" and "task" query values are read at start. */
  url?: string;
  /** The browser's push parts (web build only); without them push reads "unsupported". */
  pushEnv?: PushEnv | undefined;
  /** Shows a plain message, such as the push switch's outcome. */
  inform?: (message: string) => void;
}

export class AppRootState implements LiveState {
  // The loaded lists are replaced whole on every reload and change, never edited in
  // place, so they are kept without deep proxies: ten thousand proxied tasks cost
  // every list, sort and count a proxy lookup per field read.
  tasks = $state.raw<Task[]>([]);
  projects = $state.raw<Project[]>([]);
  sections = $state.raw<Section[]>([]);
  goalBook = $state<GoalBook>({ goals: [], checks: [] });
  notes = $state<Note[]>([]);
  archivedProjects = $state.raw<Project[]>([]);
  loading = $state(true);
  /**
   * `tasks` holds every completed task. Until a view asks for them (`loadCompletedHistory`)
   * it holds the open ones, those completed in the recent days and the sub-tasks of
   * those: years of history would otherwise be read before My day could show.
   */
  completedHistory = $state(false);
  settings = $state<Settings>(initialSettings());
  settingsLoaded = $state(false);
  view = $state('home');
  openTaskId = $state<string | null>(null);
  /** The project shown while the view is "project". */
  projectId = $state<string | null>(null);
  /** Tasks opened by id that are not among the loaded ones. */
  extraTasks = $state.raw<Task[]>([]);
  searchQuery = $state('');
  searchResults = $state.raw<Task[] | undefined>(undefined);
  site = $state<SiteInfo | undefined>(undefined);
  systemDark = $state(false);
  boardVersion = $state(0);
  /** The focus timer's run; kept in local storage so it outlives a reload or restart. */
  focus = $state<FocusRun | null>(null);
  detailVersion = $state(0);

  readonly store: ClientStore;
  /** The account's notifications behind the header's bell; absent without a server. */
  readonly notificationFeed: NotificationFeed | undefined;
  /** "Push to this device" in the notification settings. */
  readonly push: PushSwitch;
  private readonly report: Reporter;
  private readonly urlView: string | null;
  private readonly urlTask: string | null;
  private searchTimer: ReturnType<typeof setTimeout> | undefined;
  /** A view asked for the history: every reload from then on reads every task. */
  private historyWanted = false;
  private historyLoad: Promise<void> | undefined;
  /** Reloads asked for, and the one whose answer is shown. */
  private reloadsAsked = 0;
  private reloadShown = 0;

  constructor(store: ClientStore, options: AppRootOptions = {}) {
    this.store = store;
    this.notificationFeed = store.notifications
      ? new NotificationFeed(store.notifications)
      : undefined;
    this.report = options.report ?? toastError;
    const inform = options.inform ?? (() => undefined);
    this.push = new PushSwitch(options.pushEnv, store.notifications, (message, failed) =>
      failed ? this.report(message) : inform(message),
    );
    this.site = options.site;
    const href = options.url ?? globalThis.location?.href ?? '';
    this.urlView = queryValue(href, 'view');
    this.urlTask = queryValue(href, 'task');
    if (isKnownView(this.urlView)) this.view = this.urlView;
    this.focus = restoreRun(readText(KEYS.focus), Date.now());
  }

  /** The site offers the focus timer. */
  focusOn = $derived(featureOn(this.site?.features, 'focus'));

  /** Replaces the focus run (null ends it) and stores it; a failed write is ignored. */
  setFocus(run: FocusRun | null): void {
    this.focus = run;
    if (run) writeText(KEYS.focus, JSON.stringify(run));
    else removeKey(KEYS.focus);
  }

  topLevel = $derived(this.tasks.filter((t) => !t.parentId));

  /** Labels of all loaded tasks, sorted, each once. */
  labels = $derived(
    this.tasks
      .flatMap((t) => t.labels ?? [])
      .sort()
      .filter((label, i, all) => i === 0 || all[i - 1] !== label),
  );

  /** The theme in effect. */
  theme = $derived.by(() => effectiveTheme(this.settings, this.systemDark));

  /** Capabilities as views see them: the site can switch comments off. */
  capabilities = $derived.by<Capabilities>(() => ({
    ...this.store.capabilities,
    comments: this.store.capabilities.comments && featureOn(this.site?.features, 'comments'),
  }));

  /** The last count worked out, for the loaded list it came from. */
  private dueCounted: { tasks: readonly Task[]; today: string; count: number } | undefined;

  /** Open top-level tasks due on or before a day. */
  dueCount(today: string = todayKey()): number {
    const tasks = this.topLevel;
    const last = this.dueCounted;
    if (last && last.tasks === tasks && last.today === today) return last.count;
    const count = tasks.filter((t) => !t.completedAt && t.dueDate && t.dueDate <= today).length;
    this.dueCounted = { tasks, today, count };
    return count;
  }

  /** The view to show: one whose feature is off falls back to "home". */
  shownView = $derived.by(() =>
    viewAllowed(this.view, this.site?.features, this.settings, this.store) ? this.view : 'home',
  );

  /** The loaded tasks, then opened-by-id tasks not loaded. */
  knownTasks = $derived.by(() => {
    if (this.extraTasks.length === 0) return this.tasks;
    return [
      ...this.tasks,
      ...this.extraTasks.filter((extra) => !this.tasks.some((t) => t.id === extra.id)),
    ];
  });

  /** The task shown in the detail panel. */
  shownTask = $derived.by(() => {
    const id = this.openTaskId;
    if (!id) return undefined;
    return this.tasks.find((t) => t.id === id) ?? this.extraTasks.find((t) => t.id === id);
  });
  openSubtasks = $derived(
    this.openTaskId ? this.knownTasks.filter((t) => t.parentId === this.openTaskId) : [],
  );

  searching = $derived(this.searchQuery.trim() !== '');

  /** Search results, or the loaded tasks whose titles contain the text while they are missing. */
  matches = $derived.by(() => {
    if (this.searchResults) return this.searchResults;
    const needle = this.searchQuery.trim().toLowerCase();
    return needle ? this.tasks.filter((t) => t.title.toLowerCase().includes(needle)) : [];
  });

  /** Loads every list from the store at once and replaces them together. */
  async reload(): Promise<void> {
    const asked = ++this.reloadsAsked;
    const { sections, goals, notes } = this.store;
    const keep = <T>(promise: Promise<T> | undefined, current: T) =>
      (promise ?? Promise.resolve(current)).catch(() => current);
    const [tasks, projects, sectionList, goalBook, noteList] = await Promise.all([
      this.readTasks(this.historyWanted),
      this.store.listProjects(),
      sections ? sections.list() : Promise.resolve<Section[]>([]),
      keep(
        goals?.list(),
        untrack(() => this.goalBook),
      ),
      keep(
        notes?.list(),
        untrack(() => this.notes),
      ),
    ]);
    // An answer to an older reload than the one shown can only be staler (and may lack
    // the history a later one read).
    if (asked < this.reloadShown) return;
    this.reloadShown = asked;
    this.tasks = tasks.list;
    this.completedHistory = tasks.all;
    this.projects = projects;
    this.sections = sectionList;
    this.goalBook = goalBook;
    this.notes = noteList;
    this.loading = false;
  }

  /**
   * The tasks of one reload: every one once the history is wanted, else the recent ones.
   * When no top-level task is recent, everything is read after all: "no tasks yet" (the
   * welcome card, the matrix) must not be told from old tasks only.
   */
  private async readTasks(all: boolean): Promise<{ list: Task[]; all: boolean }> {
    if (!all) {
      const recent = await this.store.listTasks({ completedSince: recentSince(RECENT_DAYS) });
      if (recent.some((t) => !t.parentId)) return { list: recent, all: false };
    }
    return { list: await this.store.listTasks(), all: true };
  }

  /**
   * Loads the completed tasks older than the recent days too, and keeps loading them on
   * every reload; views that show them call this when they show. Until they are in,
   * `completedHistory` is false (those views show their loading state). Resolves once
   * they are loaded or their loading failed (reported); before the first load at once,
   * as that load reads them.
   */
  loadCompletedHistory(): Promise<void> {
    this.historyWanted = true;
    if (this.completedHistory || this.reloadsAsked === 0) return Promise.resolve();
    this.historyLoad ??= this.reload()
      .catch((err: unknown) => this.report(`Couldn't load completed tasks: ${errorText(err)}`))
      .finally(() => {
        this.historyLoad = undefined;
      });
    return this.historyLoad;
  }

  /**
   * Runs a change a view asked for. On success everything is reloaded and the
   * change's result returned; on failure one error toast, no reload, nothing returned.
   */
  async change<T>(
    run: () => Promise<T>,
    options: { board?: boolean } = {},
  ): Promise<T | undefined> {
    try {
      const result = await run();
      await this.reload();
      if (options.board) this.boardVersion += 1;
      return result;
    } catch (err) {
      this.report(`Something went wrong: ${errorText(err)}`);
      return undefined;
    }
  }

  /**
   * Applies a task patch to the loaded copy at once, then stores it once the change
   * is on screen: storing and reloading many tasks takes longer than a frame.
   */
  async update(
    task: Task,
    patch: TaskPatch,
    options?: TaskUpdateOptions,
  ): Promise<UpdatedTask | undefined> {
    const { custom: _custom, ...shown } = patch;
    this.tasks = this.tasks.map((t) => (t.id === task.id ? { ...t, ...shown } : t));
    await afterNextPaint();
    const team =
      !!task.issueKey || !!this.projects.find((p) => p.id === task.projectId)?.workspaceId;
    return this.change(() => this.store.updateTask(task.id, patch, options), { board: team });
  }

  /**
   * Replaces the settings (applied by AppRoot at once) and stores them where the store
   * keeps settings; false when storing them failed (already reported).
   */
  async saveSettings(next: Settings): Promise<boolean> {
    this.settings = next;
    const stored = this.store.settings;
    if (!stored) return true;
    try {
      await stored.save(next);
      return true;
    } catch (err) {
      this.report(`Couldn't save settings: ${errorText(err)}`);
      return false;
    }
  }

  /** Changes some settings keys. */
  setSettings(patch: Partial<Settings>): Promise<boolean> {
    return this.saveSettings({ ...this.settings, ...patch });
  }

  /** Reloads the archived projects; a failure keeps the loaded list. */
  async reloadArchived(): Promise<void> {
    try {
      this.archivedProjects = await this.store.listArchivedProjects();
    } catch {
      // The previous list stays until the next successful reload.
    }
  }

  /** Applies the current settings to the page; AppRoot calls this whenever they change. */
  applyToPage(): 'light' | 'dark' {
    return applySettings(this.settings, this.systemDark);
  }

  /** Sets the header search text; the store is asked 220 ms after the last change. */
  setSearch(text: string): void {
    this.searchQuery = text;
    clearTimeout(this.searchTimer);
    this.searchResults = undefined;
    const query = text.trim();
    const search = this.store.search;
    if (!query || !search) return;
    this.searchTimer = setTimeout(() => {
      search.tasks(query).then(
        (results) => {
          if (this.searchQuery.trim() === query) this.searchResults = results;
        },
        () => {
          this.searchResults = undefined;
        },
      );
    }, SEARCH_DELAY_MS);
  }

  /** Changing the view closes the open task and clears the search. */
  go(view: string): void {
    this.view = view;
    this.openTaskId = null;
    this.setSearch('');
  }

  /** Shows a project's page (or its board, for team projects). */
  openProject(id: string): void {
    this.go('project');
    this.projectId = id;
  }

  /**
   * Opens a task by id, fetching it from the store when it is not loaded. An id nobody
   * knows (a stale address) opens nothing: an open id without a task would show an
   * empty panel and keep the single-key shortcuts quiet.
   */
  async openTask(id: string): Promise<void> {
    if (this.knownTasks.some((t) => t.id === id)) {
      this.openTaskId = id;
      return;
    }
    const lookup = this.store.lookup;
    const task = lookup ? await lookup.task(id).catch(() => undefined) : undefined;
    if (!task) {
      this.report('That task is no longer available');
      return;
    }
    this.extraTasks = [...this.extraTasks.filter((t) => t.id !== id), task];
    this.openTaskId = id;
  }

  /**
   * Changes made elsewhere: a burst of "changed" events is one reload after a quiet
   * 350 ms; "settings" re-reads the settings.
   */
  private followRemote(remote: RemoteLink): () => void {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const feed = this.notificationFeed;
    let wasDown = false;
    const onLive = (up: boolean) => {
      if (feed) feed.live = up;
      if (!up) wasDown = true;
      else if (wasDown) {
        wasDown = false;
        void feed?.refresh(true);
      }
    };
    const stop = remote.subscribe((event) => {
      if (event.type === 'notification' || event.type === 'notifications_read') {
        void feed?.refresh(event.type === 'notification');
        return;
      }
      if (event.type === 'settings') {
        void this.store.settings
          ?.load()
          .then((stored) => {
            if (isObject(stored) && Object.keys(stored).length > 0) this.settings = stored;
          })
          .catch(() => undefined);
        return;
      }
      clearTimeout(timer);
      timer = setTimeout(() => void this.reload().catch(() => undefined), 350);
    }, onLive);
    return () => {
      clearTimeout(timer);
      stop();
    };
  }

  /**
   * The notification list: read quietly at start and when the page shows again, and
   * polled with announcements while the live connection is not up.
   */
  private followNotifications(feed: NotificationFeed): () => void {
    void feed.refresh(false);
    const poll = setInterval(() => {
      if (feed.live !== true) void feed.refresh(true);
    }, NOTIFICATION_POLL_MS);
    const shown = () => {
      if (document.visibilityState === 'visible') void feed.refresh(false);
    };
    const page = typeof document === 'undefined' ? undefined : document;
    page?.addEventListener('visibilitychange', shown);
    return () => {
      clearInterval(poll);
      page?.removeEventListener('visibilitychange', shown);
    };
  }

  /** The start sequence; the returned function undoes what it set up. */
  async start(
    onQuickAdd: (handler: () => void) => () => void,
    quickAdd: () => void = () => this.go('home'),
  ): Promise<() => void> {
    const stops: (() => void)[] = [];
    if (this.store.settings) {
      try {
        const stored = await this.store.settings.load();
        if (isObject(stored) && Object.keys(stored).length > 0) this.settings = stored;
      } catch {
        // The copy in local storage stays in effect.
      }
    }
    this.settingsLoaded = true;
    performance.mark('vantle-settings-loaded');
    const migrated = migrateFilters(this.settings);
    if (migrated) await this.saveSettings(migrated);

    const startView = startViewOf(this.settings);
    if (!isKnownView(this.urlView) && startView) this.view = startView;
    try {
      await this.reload();
    } catch (err) {
      this.loading = false;
      this.report(`Something went wrong: ${errorText(err)}`);
    }
    performance.mark('vantle-lists-loaded');
    // The frame hands in the add key's step (My day with its composer open).
    stops.push(onQuickAdd(quickAdd));
    if (this.notificationFeed) stops.push(this.followNotifications(this.notificationFeed));
    void this.push.refresh();
    if (this.store.remote) stops.push(this.followRemote(this.store.remote));
    if (this.urlTask) await this.openTask(this.urlTask);
    return () => {
      clearTimeout(this.searchTimer);
      for (const stop of stops) stop();
    };
  }
}
