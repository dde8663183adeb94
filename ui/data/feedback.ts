// The live feedback of the actions: toasts through the app's toaster, sounds through
// the current sound player, and confetti.
import { toast } from 'svelte-sonner';
import type { Reporter } from './report';
import { burst } from './confetti';
import type { SoundName, SoundPlayer } from './sounds';

export interface ToastButton {
  label: string;
  /** Runs the button's change; the promise settles when it is done. */
  onClick: () => Promise<unknown>;
}

/** What the actions tell the person: toasts, error toasts, sounds and confetti. */
export interface Feedback {
  toast(text: string, button?: ToastButton): void;
  error(text: string): void;
  sound(name: SoundName): void;
  confetti(strength: number): void;
  /** A notice with a title and text; with a task id it offers "Open" for that task. */
  alert(title: string, body: string, taskId?: string): void;
}

export function liveFeedback(
  player: () => SoundPlayer,
  report: Reporter,
  openTask: (id: string) => void = () => undefined,
): Feedback {
  return {
    toast: (text, button) =>
      void toast(
        text,
        button ? { action: { label: button.label, onClick: () => void button.onClick() } } : {},
      ),
    error: report,
    sound: (name) => player().play(name),
    confetti: (strength) => void burst(strength),
    alert: (title, body, taskId) =>
      void toast(title, {
        ...(body ? { description: body } : {}),
        ...(taskId ? { action: { label: 'Open', onClick: () => openTask(taskId) } } : {}),
      }),
  };
}
