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
}

export function liveFeedback(player: () => SoundPlayer, report: Reporter): Feedback {
  return {
    toast: (text, button) =>
      void toast(
        text,
        button ? { action: { label: button.label, onClick: () => void button.onClick() } } : {},
      ),
    error: report,
    sound: (name) => player().play(name),
    confetti: (strength) => void burst(strength),
  };
}
