import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TodayClock } from './today-clock.svelte';

describe('TodayClock', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('moves today to the next day within about 50 ms after midnight', () => {
    vi.setSystemTime(new Date(2030, 0, 31, 23, 59, 59, 0));
    const clock = new TodayClock();
    const stop = clock.start();
    expect(clock.today).toBe('2030-01-31');
    expect(clock.hour).toBe(23);
    vi.advanceTimersByTime(1049);
    expect(clock.today).toBe('2030-01-31');
    vi.advanceTimersByTime(2);
    expect(clock.today).toBe('2030-02-01');
    expect(clock.hour).toBe(0);
    // And keeps ticking each minute after that.
    vi.advanceTimersByTime(60_000);
    expect(clock.now.getMinutes()).toBe(1);
    stop();
  });

  it('refreshes on focus and reports whether the day changed', () => {
    vi.setSystemTime(new Date(2030, 5, 1, 12, 0, 0));
    const clock = new TodayClock();
    const stop = clock.start();
    expect(clock.refresh()).toBe(false);
    // A machine that slept past midnight: timers fired late, focus comes first.
    vi.setSystemTime(new Date(2030, 5, 2, 8, 0, 0));
    window.dispatchEvent(new Event('focus'));
    expect(clock.today).toBe('2030-06-02');
    expect(clock.hour).toBe(8);
    stop();
  });

  it('keeps its timer while any user remains and stops with the last', () => {
    vi.setSystemTime(new Date(2030, 5, 1, 12, 0, 30));
    const clock = new TodayClock();
    const stopA = clock.start();
    const stopB = clock.start();
    stopA();
    stopA();
    expect(vi.getTimerCount()).toBe(1);
    stopB();
    expect(vi.getTimerCount()).toBe(0);
    vi.setSystemTime(new Date(2030, 5, 3, 12, 0, 0));
    window.dispatchEvent(new Event('focus'));
    expect(clock.today).toBe('2030-06-01');
  });
});
