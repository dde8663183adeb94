// The visualisation session's rules: its slides, how long each lasts, and its clock. The
// clock only moves on ticks, by the real time passed since the last one unless paused, so
// a slow timer or a hidden page loses no time and a pause loses none either.
import type { Note } from '../../data/records';

export const TICK_MS = 200;
export const BREATH_MS = 8_000;
export const NO_DREAM_LINE = 'It is already on its way to me.';
export const GRATEFUL_LINE = 'I am grateful for everything that is coming to me.';

/** The hue of a dream's life area, for its gradient when it has no picture. */
const AREA_HUES: Readonly<Record<string, number>> = {
  Health: 150,
  Love: 340,
  Family: 20,
  Career: 220,
  Wealth: 45,
  Home: 30,
  Travel: 190,
  Growth: 270,
  Fun: 300,
  Giving: 0,
};
const NO_AREA_HUE = 200;

export interface Slide {
  title: string | null;
  picture: string | null;
  line: string;
  hue: number;
}

/** Dreams on the board that have not come true, in board order. */
export function openDreams(notes: readonly Note[]): Note[] {
  return notes
    .filter((n) => n.kind === 'dream' && !n.archived && !n.achievedOn)
    .sort((a, b) => Number(b.pinned) - Number(a.pinned) || a.position - b.position);
}

/**
 * One slide per open dream with affirmation k mod n as its line; without dreams, one per
 * affirmation (or one grateful line) with hues spread round the wheel.
 */
export function buildSlides(dreams: readonly Note[], affirmations: readonly string[]): Slide[] {
  const n = affirmations.length;
  if (dreams.length > 0) {
    return dreams.map((d, k) => ({
      title: d.title,
      picture: d.cover,
      line: n > 0 ? affirmations[k % n]! : NO_DREAM_LINE,
      hue: (d.area ? AREA_HUES[d.area] : undefined) ?? NO_AREA_HUE,
    }));
  }
  const lines = n > 0 ? affirmations : [GRATEFUL_LINE];
  return lines.map((line, k) => ({ title: null, picture: null, line, hue: (47 * k + 190) % 360 }));
}

export interface SessionClock {
  /** Time run so far, in ms. */
  elapsed: number;
  paused: boolean;
  /** The real time of the last tick. */
  at: number;
}

export interface SessionShape {
  slideMs: number;
  totalMs: number;
  slides: number;
}

/** Each slide lasts at least 6 s; together they fill the chosen length. */
export function sessionShape(seconds: number, slides: number): SessionShape {
  const count = Math.max(1, slides);
  const slideMs = Math.max(6, seconds / count) * 1000;
  return { slideMs, totalMs: slideMs * count, slides: count };
}

export const startClock = (now: number): SessionClock => ({ elapsed: 0, paused: false, at: now });

/** Moves the clock on by the time passed since the last tick, not while paused. */
export function tick(clock: SessionClock, now: number, shape: SessionShape): SessionClock {
  const passed = clock.paused ? 0 : Math.max(0, now - clock.at);
  return { ...clock, elapsed: Math.min(shape.totalMs, clock.elapsed + passed), at: now };
}

/** Pauses or resumes; the time up to now counts before a pause. */
export function togglePause(clock: SessionClock, now: number, shape: SessionShape): SessionClock {
  const moved = tick(clock, now, shape);
  return { ...moved, paused: !moved.paused };
}

/** The start of the next slide, at most the end. */
export function nextSlide(clock: SessionClock, now: number, shape: SessionShape): SessionClock {
  const moved = tick(clock, now, shape);
  const start = (Math.floor(moved.elapsed / shape.slideMs) + 1) * shape.slideMs;
  return { ...moved, elapsed: Math.min(shape.totalMs, start) };
}

export const slideIndex = (clock: SessionClock, shape: SessionShape) =>
  Math.min(shape.slides - 1, Math.floor(clock.elapsed / shape.slideMs));

export const finished = (clock: SessionClock, shape: SessionShape) =>
  clock.elapsed >= shape.totalMs;

export const breathText = (elapsed: number) =>
  elapsed % BREATH_MS < BREATH_MS / 2 ? 'Breathe in' : 'Breathe out';

export const progressPercent = (clock: SessionClock, shape: SessionShape) =>
  Math.min(100, (clock.elapsed / shape.totalMs) * 100);

/** The seconds left, rounded up. */
export const secondsLeft = (clock: SessionClock, shape: SessionShape) =>
  Math.max(0, Math.ceil((shape.totalMs - clock.elapsed) / 1000));

/** A slide's background when it has no picture. */
export const slideGradient = (hue: number) =>
  `radial-gradient(circle at 30% 30%, oklch(0.55 0.16 ${hue}), oklch(0.18 0.05 ${(hue + 40) % 360}) 70%)`;
