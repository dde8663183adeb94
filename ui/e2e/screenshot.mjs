// Saves light and dark screenshots of the home and settings views: node e2e/screenshot.mjs OUT_DIR
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from './browser.mjs';
import { serve } from './serve.mjs';

const out = process.argv[2] ?? 'test-results';
mkdirSync(out, { recursive: true });
const server = await serve(new URL('../dist', import.meta.url).pathname);
const { context, close } = await launch();
try {
  const page = await context.newPage();
  for (const theme of ['dark', 'light']) {
    await page.goto(`${server.url}?view=settings`);
    await page
      .getByRole('group', { name: 'Theme' })
      .getByRole('radio', { name: theme === 'dark' ? 'Dark' : 'Light' })
      .click();
    for (const view of ['home', 'settings']) {
      await page.goto(`${server.url}?view=${view}`);
      await page.getByRole('heading', { level: 1 }).waitFor();
      await page.waitForTimeout(300);
      await page.screenshot({ path: join(out, `${view}-${theme}.png`) });
    }
  }
} finally {
  await close();
  await server.close();
}
