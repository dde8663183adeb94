// The confetti burst for milestones: a full-window overlay that ignores the pointer,
// one at a time, never when the system asks for reduced motion.
import confetti from 'canvas-confetti';

export interface BurstPlan {
  pieces: number;
  durationMs: number;
  /** Where the pieces start, as fractions of the window, and the angle they fly at. */
  origins: { x: number; y: number; angle: number }[];
}

/** The numbers of a burst at a strength between 0 and 1. */
export function burstPlan(strength: number): BurstPlan {
  const s = Math.min(1, Math.max(0, Number.isFinite(strength) ? strength : 0));
  return {
    pieces: Math.round(60 + 110 * s),
    durationMs: 1800 + 800 * s,
    origins:
      s >= 0.8
        ? [
            { x: 0, y: 1, angle: 60 },
            { x: 1, y: 1, angle: 120 },
          ]
        : [{ x: 0.5, y: 0.35, angle: 90 }],
  };
}

const THEME_COLOURS = [
  '--primary',
  '--chart-1',
  '--chart-2',
  '--chart-3',
  '--chart-4',
  '--success',
];

/** The theme's colours as #rrggbb, which is the only form the library reads. */
function themeColours(doc: Document): string[] {
  const canvas = doc.createElement('canvas');
  canvas.width = canvas.height = 1;
  const paint = canvas.getContext('2d', { willReadFrequently: true });
  const view = doc.defaultView;
  if (!paint || !view) return [];
  // A probe element resolves var() and color-mix() to a colour the canvas can paint.
  const probe = doc.createElement('span');
  probe.style.display = 'none';
  doc.body.appendChild(probe);
  const colours: string[] = [];
  for (const name of THEME_COLOURS) {
    probe.style.color = '';
    probe.style.color = `var(${name})`;
    const value = view.getComputedStyle(probe).color;
    if (!value || value.startsWith('var(')) continue;
    paint.clearRect(0, 0, 1, 1);
    paint.fillStyle = value;
    paint.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = paint.getImageData(0, 0, 1, 1).data;
    if (!a) continue;
    colours.push('#' + [r, g, b].map((c) => (c ?? 0).toString(16).padStart(2, '0')).join(''));
  }
  probe.remove();
  return colours;
}

let running = false;

/** Fires a burst unless one is running or motion is reduced; true when it fired. */
export function burst(strength: number, win: Window = window): boolean {
  if (running) return false;
  if (win.matchMedia?.('(prefers-reduced-motion: reduce)').matches) return false;
  const plan = burstPlan(strength);
  const colours = themeColours(win.document);
  // The library moves pieces once per frame; at 60 frames a second this many ticks
  // keeps them on screen for the planned time.
  const ticks = Math.round((plan.durationMs / 1000) * 60);
  const perOrigin = Math.round(plan.pieces / plan.origins.length);
  running = true;
  // An own canvas rather than the library's default one, whose worker the page's
  // content security policy blocks.
  const doc = win.document;
  const canvas = doc.createElement('canvas');
  canvas.setAttribute('aria-hidden', 'true');
  canvas.style.cssText =
    'position:fixed;inset:0;width:100%;height:100%;pointer-events:none;z-index:2147483000';
  doc.body.appendChild(canvas);
  const fire = confetti.create(canvas, { resize: true, useWorker: false });
  const flights = plan.origins.map((origin) =>
    fire({
      particleCount: perOrigin,
      angle: origin.angle,
      spread: plan.origins.length > 1 ? 55 : 100,
      startVelocity: plan.origins.length > 1 ? 55 : 35,
      origin: { x: origin.x, y: origin.y },
      ticks,
      ...(colours.length > 0 ? { colors: colours } : {}),
    }),
  );
  void Promise.all(flights).finally(() => {
    fire.reset();
    canvas.remove();
    running = false;
  });
  return true;
}
