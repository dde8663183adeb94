// Builds the services every view below AppRoot receives from the live root state,
// the clock, the confirmation dialog and the selection.
import type { AppContext } from '../data/app-context';
import type { ConfirmState } from '../data/confirm.svelte';
import { liveFeedback } from '../data/feedback';
import { toastError, type Reporter } from '../data/report';
import { LOCAL_TARGET, SERVER_TARGET, shrinkPicture } from '../data/shrink-picture';
import { silentPlayer, type SoundPlayer } from '../data/sounds';
import { featureOn } from '../data/store';
import type { TodayClock } from '../data/today-clock.svelte';
import { UiState } from '../data/ui-state.svelte';
import { captureSteps, type CaptureSteps } from './actions/capture';
import { rootActions } from './actions/root-actions';
import type { AppRootState } from './app-root.svelte';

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
  const actions = rootActions({
    root,
    feedback: liveFeedback(
      () => sounds,
      services.report ?? toastError,
      (id) => void root.openTask(id),
    ),
    confirm: (title, description, confirmLabel, destructive) =>
      confirm.ask(title, description, confirmLabel, destructive),
    capture: services.capture ?? captureSteps(root),
    clearSelection: stopSelecting,
  });
  const imageSrc = (address: string) =>
    address.startsWith('/v1/') ? (root.store.remote?.assetUrl(address) ?? address) : address;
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
      const images = root.store.images;
      if (!images || !featureOn(root.site?.features, 'uploads')) return undefined;
      const target = root.store.remote ? SERVER_TARGET : LOCAL_TARGET;
      return {
        upload: async (picture: Blob) => images.upload(await shrinkPicture(picture, target)),
        src: imageSrc,
      };
    },
  };
}
