// The user's preferences: one object, applied to the page whenever it changes and
// mirrored into local storage.
import { isObject, KEYS, local, pageStorage, readJson, writeJson, writeText } from './storage';

export type ThemeChoice = 'light' | 'dark' | 'system';
export type FontSize = 'small' | 'default' | 'large';
export type Density = 'comfortable' | 'compact';
export type SidebarStyle = 'inset' | 'floating' | 'sidebar';

export interface SavedFilter {
  id: string;
  name: string;
  query: string;
  color?: string;
  [key: string]: unknown;
}

export interface Settings {
  theme?: ThemeChoice;
  accent?: string;
  radius?: number;
  fontSize?: FontSize;
  density?: Density;
  sidebarStyle?: SidebarStyle;
  navOrder?: string[];
  hiddenNav?: string[];
  shortcuts?: Record<string, string>;
  startView?: string;
  weekStart?: 0 | 1;
  dailyGoal?: number;
  homeGoals?: boolean;
  focusMinutes?: 15 | 25 | 50;
  taskOrder?: 'priority' | 'manual';
  top3?: { day: string; ids: string[] };
  reviewSeen?: string;
  sounds?: boolean;
  soundVolume?: number;
  notify?: boolean;
  releaseNotify?: boolean;
  emailNotify?: boolean;
  dayEnd?: { on?: boolean; at?: string; tz?: string; push?: boolean; email?: boolean };
  notes?: boolean;
  richNotes?: boolean;
  dreams?: boolean;
  lists?: boolean;
  countdowns?: boolean;
  loa?: LoaSettings;
  taskTemplates?: unknown[];
  hiddenTemplates?: string[];
  filters?: SavedFilter[];
  labelColors?: Record<string, string>;
  filterMarks?: number;
  [key: string]: unknown;
}

/** The practice's settings as stored; read them through `loaOf`. */
export interface LoaSettings {
  on?: boolean;
  affirmations?: boolean;
  gratitude?: boolean;
  gratitudeLines?: number;
  visualizeSeconds?: number;
  remindAt?: string;
  intention?: string;
  music?: string;
  musicVolume?: number;
  [key: string]: unknown;
}

export type PracticeMusic = 'off' | 'calm' | 'ocean' | 'rain' | 'bowls';

/** The practice's settings in effect: every key present and within its range. */
export interface Loa {
  on: boolean;
  affirmations: boolean;
  gratitude: boolean;
  gratitudeLines: number;
  visualizeSeconds: 60 | 120 | 300 | 600;
  remindAt: string;
  intention: string;
  music: PracticeMusic;
  musicVolume: number;
}

export const LOA_DEFAULTS: Readonly<Loa> = {
  on: false,
  affirmations: true,
  gratitude: true,
  gratitudeLines: 3,
  visualizeSeconds: 120,
  remindAt: '',
  intention: '',
  music: 'calm',
  musicVolume: 50,
};

export const VISUALIZE_SECONDS = [60, 120, 300, 600] as const;
export const PRACTICE_MUSIC: readonly { value: PracticeMusic; label: string }[] = [
  { value: 'off', label: 'Off' },
  { value: 'calm', label: 'Calm' },
  { value: 'ocean', label: 'Ocean' },
  { value: 'rain', label: 'Rain' },
  { value: 'bowls', label: 'Singing bowls' },
];
export const INTENTION_MAX = 300;

const clampInt = (value: unknown, low: number, high: number, fallback: number): number =>
  typeof value === 'number' && Number.isFinite(value)
    ? Math.min(high, Math.max(low, Math.round(value)))
    : fallback;

/**
 * The practice settings in effect. Stored values outside their range (from an older
 * build or another device) read as the nearest allowed value or the default.
 */
export function loaOf(settings: Settings): Loa {
  const raw: LoaSettings = isObject(settings.loa) ? settings.loa : {};
  const seconds = VISUALIZE_SECONDS.find((s) => s === raw.visualizeSeconds);
  const music = PRACTICE_MUSIC.find((m) => m.value === raw.music)?.value;
  const at = raw.remindAt;
  return {
    on: raw.on === true,
    affirmations: raw.affirmations !== false,
    gratitude: raw.gratitude !== false,
    gratitudeLines: clampInt(raw.gratitudeLines, 1, 10, LOA_DEFAULTS.gratitudeLines),
    visualizeSeconds: seconds ?? LOA_DEFAULTS.visualizeSeconds,
    remindAt: typeof at === 'string' && /^([01]\d|2[0-3]):[0-5]\d$/.test(at) ? at : '',
    intention:
      typeof raw.intention === 'string' ? raw.intention.trim().slice(0, INTENTION_MAX) : '',
    music: music ?? LOA_DEFAULTS.music,
    musicVolume: clampInt(raw.musicVolume, 0, 100, LOA_DEFAULTS.musicVolume),
  };
}

/** The `loa` object after a change of some of its keys; keys this build does not know stay. */
export function withLoa(settings: Settings, patch: Partial<Loa>): LoaSettings {
  const raw: LoaSettings = isObject(settings.loa) ? settings.loa : {};
  return { ...raw, ...patch };
}

/** The growth pages a person can switch on, and whether each one is on. */
export function growthPagesOn(settings: Settings): {
  notes: boolean;
  dreams: boolean;
  lists: boolean;
  countdowns: boolean;
} {
  return {
    notes: settings.notes === true,
    // The practice lives on the Dreams page, so it brings the page with it.
    dreams: settings.dreams === true || loaOf(settings).on,
    lists: settings.lists === true,
    countdowns: settings.countdowns !== false,
  };
}

export const DEFAULT_ACCENT = '#14b8a6';

export const DEFAULTS = {
  theme: 'dark',
  accent: DEFAULT_ACCENT,
  radius: 0.75,
  fontSize: 'default',
  density: 'comfortable',
  sidebarStyle: 'inset',
  hiddenNav: [] as string[],
  startView: 'home',
  weekStart: 1,
  dailyGoal: 5,
  homeGoals: true,
  focusMinutes: 25,
  taskOrder: 'priority',
  sounds: true,
  soundVolume: 60,
  notify: true,
  releaseNotify: true,
  emailNotify: true,
  notes: false,
  richNotes: true,
  dreams: false,
  lists: false,
  countdowns: true,
} as const;

/** The sidebar look in effect; a value this build does not know counts as the default. */
export function sidebarStyleOf(settings: Settings): SidebarStyle {
  const style = settings.sidebarStyle;
  return style === 'floating' || style === 'sidebar' ? style : 'inset';
}

export const ACCENT_SWATCHES: readonly { name: string; color: string }[] = [
  { name: 'Teal', color: '#14b8a6' },
  { name: 'Blue', color: '#3b82f6' },
  { name: 'Indigo', color: '#6366f1' },
  { name: 'Violet', color: '#8b5cf6' },
  { name: 'Pink', color: '#ec4899' },
  { name: 'Orange', color: '#f97316' },
  { name: 'Amber', color: '#f59e0b' },
  { name: 'Green', color: '#22c55e' },
];

export const RADII: readonly { label: string; value: number }[] = [
  { label: 'Sharp', value: 0.25 },
  { label: 'Default', value: 0.75 },
  { label: 'Round', value: 1.25 },
];

/**
 * The settings a run starts with: the local copy, else only the theme from the older
 * single key ("light" means a light settings object), else nothing.
 */
export function initialSettings(storage = pageStorage()): Settings {
  const saved = readJson<Settings | null>(
    KEYS.settings,
    null,
    (v): v is Settings => isObject(v),
    storage,
  );
  if (saved) return saved;
  return local.theme(storage) === 'light' ? { theme: 'light' } : {};
}

export function effectiveTheme(settings: Settings, systemDark: boolean): 'light' | 'dark' {
  if (settings.theme === 'light') return 'light';
  if (settings.theme === 'system') return systemDark ? 'dark' : 'light';
  return 'dark';
}

/** The eight colour variables a custom accent replaces. */
export const ACCENT_VARIABLES = [
  '--primary',
  '--ring',
  '--sidebar-primary',
  '--sidebar-ring',
  '--chart-1',
  '--primary-foreground',
  '--accent',
  '--accent-foreground',
] as const;

/** The accent variables for a custom colour, or undefined for the stylesheet's teal. */
export function accentVariables(
  accent: string | undefined,
  theme: 'light' | 'dark',
): Record<(typeof ACCENT_VARIABLES)[number], string> | undefined {
  if (!accent || accent.toLowerCase() === DEFAULT_ACCENT) return undefined;
  // In light mode the raw accent is too bright for white text: darken it a little.
  const primary = theme === 'dark' ? accent : `color-mix(in oklch, ${accent} 86%, black)`;
  const tint = theme === 'dark' ? 18 : 10;
  return {
    '--primary': primary,
    '--ring': primary,
    '--sidebar-primary': primary,
    '--sidebar-ring': primary,
    '--chart-1': primary,
    '--primary-foreground': '#ffffff',
    '--accent': `color-mix(in oklch, ${accent} ${tint}%, var(--background))`,
    '--accent-foreground': 'var(--foreground)',
  };
}

/** The app's mark as an SVG, filled with the given colour. */
export function markSvg(color: string): string {
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">` +
    `<rect width="32" height="32" rx="8" fill="${color}"/>` +
    `<path d="M9 16.5l4.5 4.5L23 11.5" fill="none" stroke="#fff" stroke-width="3.2" ` +
    `stroke-linecap="round" stroke-linejoin="round"/></svg>`
  );
}

/** Resolves the page's primary colour to a concrete colour text. */
function primaryColor(doc: Document): string {
  const probe = doc.createElement('span');
  probe.style.color = 'var(--primary)';
  probe.style.display = 'none';
  doc.body.appendChild(probe);
  const color = doc.defaultView?.getComputedStyle(probe).color || DEFAULT_ACCENT;
  probe.remove();
  return color.startsWith('var(') ? DEFAULT_ACCENT : color;
}

function setFavicon(doc: Document): void {
  let link = doc.querySelector<HTMLLinkElement>('link[rel="icon"]');
  if (!link) {
    link = doc.createElement('link');
    link.rel = 'icon';
    doc.head.appendChild(link);
  }
  link.type = 'image/svg+xml';
  link.href = `data:image/svg+xml,${encodeURIComponent(markSvg(primaryColor(doc)))}`;
}

/** Applies the settings to the page and mirrors them into local storage. */
export function applySettings(
  settings: Settings,
  systemDark: boolean,
  doc: Document = document,
  storage = pageStorage(),
): 'light' | 'dark' {
  const root = doc.documentElement;
  const theme = effectiveTheme(settings, systemDark);
  root.dataset['theme'] = theme;
  root.dataset['density'] = settings.density === 'compact' ? 'compact' : 'comfortable';
  if (typeof settings.radius === 'number' && Number.isFinite(settings.radius)) {
    root.style.setProperty('--radius', `${settings.radius}rem`);
  } else {
    root.style.removeProperty('--radius');
  }
  root.style.fontSize =
    settings.fontSize === 'small' ? '15px' : settings.fontSize === 'large' ? '17px' : '';

  let meta = doc.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
  if (!meta) {
    meta = doc.createElement('meta');
    meta.name = 'theme-color';
    doc.head.appendChild(meta);
  }
  meta.content = theme === 'dark' ? '#18181b' : '#fafafa';

  const accent = accentVariables(settings.accent, theme);
  for (const name of ACCENT_VARIABLES) {
    if (accent) root.style.setProperty(name, accent[name]);
    else root.style.removeProperty(name);
  }

  setFavicon(doc);
  writeJson(KEYS.settings, settings, storage);
  writeText(KEYS.theme, theme, storage);
  return theme;
}

const TOKEN_START = new Set([' ', '&', '|', '(', '!']);

/**
 * Swaps "@" and "#" where one begins a token and is followed by a character other
 * than a blank, "@" or "#"; quoted parts stay as they are.
 */
export function swapFilterMarks(query: string): string {
  let out = '';
  let quoted = false;
  for (let i = 0; i < query.length; i++) {
    const ch = query[i]!;
    if (ch === '"') {
      quoted = !quoted;
      out += ch;
      continue;
    }
    const starts = i === 0 || TOKEN_START.has(query[i - 1]!);
    const next = query[i + 1];
    if (
      !quoted &&
      (ch === '@' || ch === '#') &&
      starts &&
      next !== undefined &&
      next !== ' ' &&
      next !== '@' &&
      next !== '#'
    ) {
      out += ch === '@' ? '#' : '@';
    } else {
      out += ch;
    }
  }
  return out;
}

/** The settings after the saved-filter migration, or undefined when none is due. */
export function migrateFilters(settings: Settings): Settings | undefined {
  if (settings.filterMarks === 2) return undefined;
  const filters = Array.isArray(settings.filters)
    ? settings.filters.map((f) =>
        isObject(f) && typeof f.query === 'string' ? { ...f, query: swapFilterMarks(f.query) } : f,
      )
    : settings.filters;
  return { ...settings, filters, filterMarks: 2 };
}
