import { describe, expect, it } from 'vitest';
import { makeNote, type Note } from '../../data/records';
import {
  breathText,
  buildSlides,
  finished,
  GRATEFUL_LINE,
  nextSlide,
  openDreams,
  progressPercent,
  secondsLeft,
  sessionShape,
  slideIndex,
  startClock,
  tick,
  togglePause,
} from './session';

const dream = (id: string, fields: Partial<Note> = {}): Note => ({
  ...makeNote({ kind: 'dream', title: id }, id, '2026-01-01T00:00:00.000Z', []),
  ...fields,
});

describe('slides', () => {
  it('shows open dreams in board order, each with an affirmation in turn', () => {
    const dreams = openDreams([
      dream('late', { position: 2 }),
      dream('pinned', { position: 5, pinned: true, area: 'Health' }),
      dream('true', { achievedOn: '2026-01-02' }),
      dream('gone', { archived: true }),
      dream('early', { position: 1, cover: 'data:x' }),
    ]);
    const slides = buildSlides(dreams, ['A', 'B']);
    expect(slides.map((s) => [s.title, s.line, s.hue])).toEqual([
      ['pinned', 'A', 150],
      ['early', 'B', 200],
      ['late', 'A', 200],
    ]);
    expect(slides[1]!.picture).toBe('data:x');
    expect(buildSlides(dreams.slice(0, 1), [])[0]!.line).toBe('It is already on its way to me.');
  });

  it('without dreams shows the affirmations, or one grateful line', () => {
    expect(buildSlides([], ['A', 'B']).map((s) => [s.title, s.line, s.hue])).toEqual([
      [null, 'A', 190],
      [null, 'B', 237],
    ]);
    expect(buildSlides([], [])).toEqual([
      { title: null, picture: null, line: GRATEFUL_LINE, hue: 190 },
    ]);
  });

  it.each([
    [120, 30, 6_000, 180_000],
    [120, 4, 30_000, 120_000],
    [60, 1, 60_000, 60_000],
    [600, 0, 600_000, 600_000],
  ])('%i s over %i slides: %i ms each, %i ms in all', (seconds, slides, each, total) => {
    expect(sessionShape(seconds, slides)).toMatchObject({ slideMs: each, totalMs: total });
  });
});

describe('session clock', () => {
  const shape = sessionShape(60, 3); // 20 s a slide

  it('moves by the real time between ticks and not while paused', () => {
    let clock = startClock(1_000);
    clock = tick(clock, 1_200, shape);
    clock = tick(clock, 21_500, shape); // a late tick still counts all the time passed
    expect(clock.elapsed).toBe(20_500);
    expect(slideIndex(clock, shape)).toBe(1);
    clock = togglePause(clock, 22_000, shape);
    expect(clock.elapsed).toBe(21_000);
    clock = tick(clock, 40_000, shape);
    expect(clock.elapsed).toBe(21_000);
    clock = togglePause(clock, 50_000, shape);
    clock = tick(clock, 50_200, shape);
    expect(clock.elapsed).toBe(21_200);
  });

  it('jumps to the next slide start, never past the end', () => {
    let clock = tick(startClock(0), 5_000, shape);
    clock = nextSlide(clock, 5_000, shape);
    expect(clock.elapsed).toBe(20_000);
    clock = nextSlide(nextSlide(clock, 5_000, shape), 5_000, shape);
    expect(clock.elapsed).toBe(60_000);
    expect(slideIndex(clock, shape)).toBe(2);
    expect(finished(clock, shape)).toBe(true);
  });

  it('ends at the total with the bar full and no seconds left', () => {
    const clock = tick(startClock(0), 99_000, shape);
    expect(clock.elapsed).toBe(60_000);
    expect(progressPercent(clock, shape)).toBe(100);
    expect(secondsLeft(clock, shape)).toBe(0);
    const early = tick(startClock(0), 100, shape);
    expect(secondsLeft(early, shape)).toBe(60);
    expect(finished(early, shape)).toBe(false);
  });

  it.each([
    [0, 'Breathe in'],
    [3_999, 'Breathe in'],
    [4_000, 'Breathe out'],
    [7_999, 'Breathe out'],
    [8_000, 'Breathe in'],
  ])('at %i ms reads %s', (ms, text) => {
    expect(breathText(ms)).toBe(text);
  });
});
