/* eslint-disable svelte/prefer-svelte-reactivity -- `now` is replaced whole on every
   refresh and never mutated, so a plain Date is observable through $state. */
// The shared now, today and hour. Views that show "today" read it here, so they
// roll over at midnight without a reload.
import { todayKey } from './model/dates';

export class TodayClock {
  now = $state(new Date());
  today = $state(todayKey());
  hour = $state(new Date().getHours());

  private users = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly clock: () => Date;

  constructor(clock: () => Date = () => new Date()) {
    this.clock = clock;
    this.refresh();
  }

  /** Reads the time again; true when the day changed. */
  refresh(): boolean {
    const now = this.clock();
    const today = todayKey(now);
    const changed = today !== this.today;
    this.now = now;
    this.hour = now.getHours();
    if (changed) this.today = today;
    return changed;
  }

  private schedule(): void {
    const now = this.clock();
    // 50 ms after the next whole minute.
    const wait = 60_000 - (now.getSeconds() * 1000 + now.getMilliseconds()) + 50;
    this.timer = setTimeout(() => {
      this.refresh();
      this.schedule();
    }, wait);
  }

  private readonly onWake = () => {
    if (typeof document !== 'undefined' && document.visibilityState === 'hidden') return;
    this.refresh();
  };

  /** Starts the clock for one more user; the returned function stops it for that user. */
  start(): () => void {
    this.users += 1;
    if (this.users === 1) {
      this.refresh();
      this.schedule();
      document.addEventListener('visibilitychange', this.onWake);
      window.addEventListener('focus', this.onWake);
      window.addEventListener('pageshow', this.onWake);
      window.addEventListener('online', this.onWake);
    }
    let stopped = false;
    return () => {
      if (stopped) return;
      stopped = true;
      this.users -= 1;
      if (this.users === 0) {
        clearTimeout(this.timer);
        this.timer = undefined;
        document.removeEventListener('visibilitychange', this.onWake);
        window.removeEventListener('focus', this.onWake);
        window.removeEventListener('pageshow', this.onWake);
        window.removeEventListener('online', this.onWake);
      }
    };
  }
}

/** The one clock of the page. */
export const todayClock = new TodayClock();
