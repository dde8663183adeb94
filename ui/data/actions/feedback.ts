// The live feedback of the actions: toasts through the app's toaster, sounds through
// the current sound player, and confetti.
import { toast } from 'svelte-sonner';
import type { Reporter } from '../report';
import { burst } from './confetti';
import type { Feedback } from './root-actions';
import type { SoundPlayer } from './sounds';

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
