import { describe, expect, it } from 'vitest';
import {
  ACCENT_VARIABLES,
  applySettings,
  effectiveTheme,
  growthPagesOn,
  initialSettings,
  LOA_DEFAULTS,
  loaOf,
  migrateFilters,
  swapFilterMarks,
  withLoa,
  type LoaSettings,
  type Settings,
} from './settings';

const root = () => document.documentElement;
const variable = (name: string) => root().style.getPropertyValue(name);

describe('applySettings', () => {
  it('sets theme, density, radius and text size on the page root', () => {
    applySettings({ theme: 'light', density: 'compact', radius: 1.25, fontSize: 'large' }, false);
    expect(root().dataset['theme']).toBe('light');
    expect(root().dataset['density']).toBe('compact');
    expect(variable('--radius')).toBe('1.25rem');
    expect(root().style.fontSize).toBe('17px');
    expect(document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content).toBe(
      '#fafafa',
    );

    applySettings({ fontSize: 'small' }, false);
    expect(root().dataset['theme']).toBe('dark');
    expect(root().dataset['density']).toBe('comfortable');
    expect(variable('--radius')).toBe('');
    expect(root().style.fontSize).toBe('15px');
    expect(document.querySelector<HTMLMetaElement>('meta[name="theme-color"]')?.content).toBe(
      '#18181b',
    );
  });

  it.each([
    ['light', false, 'light'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['dark', false, 'dark'],
    [undefined, false, 'dark'],
    ['sepia', false, 'dark'],
  ] as const)('theme %s with system dark %s is %s', (theme, systemDark, expected) => {
    expect(effectiveTheme({ theme: theme as never }, systemDark)).toBe(expected);
  });

  it('sets the eight accent variables for a custom accent and removes them for teal', () => {
    applySettings({ accent: '#3b82f6', theme: 'dark' }, false);
    for (const name of ACCENT_VARIABLES) expect(variable(name)).not.toBe('');
    expect(variable('--primary')).toBe('#3b82f6');
    expect(variable('--primary-foreground')).toBe('#ffffff');
    expect(variable('--accent')).toContain('18%');

    applySettings({ accent: '#3b82f6', theme: 'light' }, false);
    expect(variable('--primary')).toBe('color-mix(in oklch, #3b82f6 86%, black)');
    expect(variable('--chart-1')).toBe(variable('--primary'));
    expect(variable('--accent')).toContain('10%');

    applySettings({ accent: '#14B8A6', theme: 'light' }, false);
    for (const name of ACCENT_VARIABLES) expect(variable(name)).toBe('');
  });

  it('redraws the page icon and mirrors the settings into local storage', () => {
    const settings = { theme: 'system' as const, accent: '#ec4899' };
    applySettings(settings, true);
    const icon = document.querySelector<HTMLLinkElement>('link[rel="icon"]');
    expect(icon?.href).toMatch(/^data:image\/svg\+xml,/);
    expect(decodeURIComponent(icon!.href)).toContain('fill="#ec4899"');
    expect(JSON.parse(localStorage.getItem('vantle-settings')!)).toEqual(settings);
    expect(localStorage.getItem('vantle-theme')).toBe('dark');
  });
});

describe('initialSettings', () => {
  it('prefers the settings copy, then the old theme key, then nothing', () => {
    expect(initialSettings()).toEqual({});
    localStorage.setItem('vantle-theme', 'light');
    expect(initialSettings()).toEqual({ theme: 'light' });
    localStorage.setItem('vantle-settings', '{"accent":"#22c55e"}');
    expect(initialSettings()).toEqual({ accent: '#22c55e' });
    localStorage.setItem('vantle-settings', '[1,2]');
    expect(initialSettings()).toEqual({ theme: 'light' });
    localStorage.setItem('vantle-settings', '{broken');
    localStorage.setItem('vantle-theme', 'purple');
    expect(initialSettings()).toEqual({});
  });
});

describe('saved-filter migration', () => {
  it.each([
    ['#work @urgent', '@work #urgent'],
    ['"#x" & #y', '"#x" & @y'],
    ['(#a|!@b)', '(@a|!#b)'],
    ['mail@home #', 'mail@home #'],
    ['## @@ # @', '## @@ # @'],
    ['"unterminated #x', '"unterminated #x'],
  ])('%s reads %s', (before, after) => {
    expect(swapFilterMarks(before)).toBe(after);
  });

  it('rewrites every filter once and marks the settings', () => {
    const migrated = migrateFilters({
      filters: [{ id: 'f1', name: 'Work', query: '#work @urgent' }],
      theme: 'light',
    });
    expect(migrated).toEqual({
      filters: [{ id: 'f1', name: 'Work', query: '@work #urgent' }],
      theme: 'light',
      filterMarks: 2,
    });
    expect(migrateFilters(migrated!)).toBeUndefined();
  });
});

describe('practice settings', () => {
  it('reads a missing or foreign loa object as the defaults', () => {
    for (const loa of [undefined, 'on', [1], null]) {
      expect(loaOf({ loa } as Settings)).toEqual(LOA_DEFAULTS);
    }
  });

  it.each([
    ['lines below 1', { gratitudeLines: 0 }, { gratitudeLines: 1 }],
    ['lines above 10', { gratitudeLines: 14 }, { gratitudeLines: 10 }],
    ['lines not a number', { gratitudeLines: '4' }, { gratitudeLines: 3 }],
    ['a length not offered', { visualizeSeconds: 90 }, { visualizeSeconds: 120 }],
    ['an offered length', { visualizeSeconds: 600 }, { visualizeSeconds: 600 }],
    ['unknown music', { music: 'jazz' }, { music: 'calm' }],
    ['music off', { music: 'off' }, { music: 'off' }],
    ['a volume out of range', { musicVolume: 140 }, { musicVolume: 100 }],
    ['a reminder that is no time', { remindAt: '25:00' }, { remindAt: '' }],
    ['a reminder time', { remindAt: '07:30' }, { remindAt: '07:30' }],
    ['a long intention', { intention: ` ${'x'.repeat(320)} ` }, { intention: 'x'.repeat(300) }],
    ['switches off', { affirmations: false, gratitude: false }, { affirmations: false }],
    ['on only when true', { on: 'yes' }, { on: false }],
  ])('%s', (_name, stored, expected) => {
    expect(loaOf({ loa: stored as LoaSettings })).toMatchObject(expected);
  });

  it('changes some keys and keeps the ones this build does not know', () => {
    const settings: Settings = { loa: { on: true, future: 'kept', gratitudeLines: 4 } };
    expect(withLoa(settings, { gratitudeLines: 5 })).toEqual({
      on: true,
      future: 'kept',
      gratitudeLines: 5,
    });
    expect(withLoa({}, { on: true })).toEqual({ on: true });
  });
});

describe('growth pages', () => {
  it.each([
    ['nothing set', {}, { notes: false, dreams: false, lists: false, countdowns: true }],
    ['each switch', { notes: true, lists: true, dreams: true }, { notes: true, lists: true }],
    ['the practice brings dreams', { dreams: false, loa: { on: true } }, { dreams: true }],
    ['countdowns off', { countdowns: false }, { countdowns: false }],
  ])('%s', (_name, settings, expected) => {
    expect(growthPagesOn(settings as Settings)).toMatchObject(expected);
  });
});
