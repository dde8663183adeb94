// Debian's Chromium driven by playwright-core; never a downloaded browser.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** A browser context with a fresh profile folder; `close` removes both. */
export async function launch() {
  const dir = mkdtempSync(join(tmpdir(), 'vantle-e2e-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ARGS,
    viewport: { width: 1200, height: 800 },
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/** Collects console errors and blocked content so a test can assert there were none. */
/** @param {import('playwright-core').Page} page */
export function watchErrors(page) {
  /** @type {string[]} */
  const errors = [];
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push(msg.text());
  });
  page.on('pageerror', (err) => errors.push(err.message));
  return errors;
}

/**
 * Chromium as an app window (`--app`) on the current display, with a fresh profile (or the one
 * given); for figures that compare the desktop window with the browser showing the same interface.
 * @param {string} url
 * @param {Record<string, string | undefined>} [env]
 * @param {{ profile?: string }} [options]
 */
export async function launchAppWindow(url, env, { profile } = {}) {
  // A given profile folder is kept (its local storage carries over to the next start).
  const dir = profile ?? mkdtempSync(join(tmpdir(), 'vantle-app-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: false,
    args: [`--app=${url}`, '--no-sandbox', '--no-first-run', '--disable-background-networking'],
    viewport: null,
    env,
  });
  return {
    context,
    close: async () => {
      await context.close();
      if (!profile) rmSync(dir, { recursive: true, force: true });
    },
  };
}
