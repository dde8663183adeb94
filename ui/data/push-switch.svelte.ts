// The "Push to this device" switch: its state, read again after every change.
import { readPushState, setPush, type PushEnv, type PushState, type PushStore } from './push';

export class PushSwitch {
  state = $state<PushState>('unsupported');
  busy = $state(false);

  constructor(
    private readonly env: PushEnv | undefined,
    private readonly store: PushStore | undefined,
    /** Shows the outcome: a plain toast, or an error toast when `failed`. */
    private readonly tell: (message: string, failed: boolean) => void,
  ) {}

  async refresh(): Promise<void> {
    this.state = this.env && this.store ? await readPushState(this.env) : 'unsupported';
  }

  async set(on: boolean): Promise<void> {
    if (!this.env || !this.store || this.busy) return;
    this.busy = true;
    try {
      const outcome = await setPush(on, this.env, this.store);
      this.state = outcome.state;
      if (outcome.message) this.tell(outcome.message, outcome.failed);
    } finally {
      this.busy = false;
    }
  }
}
