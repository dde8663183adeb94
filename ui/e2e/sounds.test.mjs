// The built-in sound files as the built interface ships them: each one decodes in Chromium
// and lasts as long as a short cue should.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { describe, it } from 'node:test';
import { useBuiltApp } from './built-app.mjs';

const app = useBuiltApp();
const dist = process.env.VANTLE_DIST ?? new URL('../dist', import.meta.url).pathname;
const NAMES = [
  'complete',
  'subtask',
  'goal',
  'dailyGoal',
  'dayDone',
  'focusDone',
  'dream',
  'reminder',
];

describe('Sound files', () => {
  it('are all built in and each decodes to between a quarter second and three seconds', async () => {
    const files = readdirSync(`${dist}/assets`).filter((f) => f.endsWith('.mp3'));
    assert.equal(files.length, NAMES.length, files.join(', '));
    const byName = new Map(NAMES.map((n) => [n, files.find((f) => f.startsWith(`${n}-`))]));
    for (const [n, f] of byName) assert.ok(f, `${n}.mp3 is not in the build`);

    const { page } = await app.freshPage();
    const seconds = await page.evaluate(
      async (paths) => {
        const context = new OfflineAudioContext(1, 1, 22_050);
        const out = [];
        for (const path of paths) {
          const bytes = await (await fetch(path)).arrayBuffer();
          out.push((await context.decodeAudioData(bytes)).duration);
        }
        return out;
      },
      NAMES.map((n) => `/assets/${byName.get(n)}`),
    );
    for (const [i, s] of seconds.entries()) {
      assert.ok(s > 0.25 && s < 3, `${NAMES[i]}: ${s} s`);
    }
  });
});
