import { svelte } from '@sveltejs/vite-plugin-svelte';
import tailwindcss from '@tailwindcss/vite';
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The version has one home, the project() line of the root CMakeLists.txt; the interface reads it
// from there so it cannot drift from the native build's.
function projectVersion(): string {
  const cmake = readFileSync(new URL('../CMakeLists.txt', import.meta.url), 'utf8');
  const found = /^project\(vantle VERSION (\d+\.\d+\.\d+)\b/m.exec(cmake);
  if (!found) throw new Error('no "project(vantle VERSION x.y.z" line in ../CMakeLists.txt');
  return found[1]!;
}

// The browser's system notifications show the app's icon from /icons/icon-256.png; the
// artwork has one home, the desktop shell's icons, so the build takes it from there.
function appIcon(): Plugin {
  const path = 'icons/icon-256.png';
  const read = () =>
    readFileSync(
      new URL('../packages/desktop-shell/icons/app.vantle.windows-256.png', import.meta.url),
    );
  return {
    name: 'vantle-app-icon',
    configureServer(server) {
      server.middlewares.use(`/${path}`, (_req, res) => {
        res.setHeader('Content-Type', 'image/png');
        res.end(read());
      });
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: path, source: read() });
    },
  };
}

// The built files are served both from app://vantle/ inside the desktop host and
// from a loopback HTTP server, so every asset address must be relative.
export default defineConfig({
  base: './',
  define: {
    __VANTLE_VERSION__: JSON.stringify(projectVersion()),
    // The server an account signs in to unless the person names another: a build setting.
    __VANTLE_SERVER_URL__: JSON.stringify(
      process.env['VANTLE_SERVER_URL'] || 'http://127.0.0.1:8787',
    ),
    // The publisher's release feed, a build setting like the server. Empty (the default)
    // means the build follows no feed: there is no publisher address to assume.
    __VANTLE_RELEASE_FEED_URL__: JSON.stringify(process.env['VANTLE_RELEASE_FEED_URL'] ?? ''),
  },
  plugins: [tailwindcss(), svelte(), appIcon()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // The host's content security policy blocks inline scripts; keep the module
    // preload helper out of the page and every asset in its own file. Views load as
    // chunks of their own (app/lazy-parts.ts) with plain relative import() calls: no
    // preload links with addresses worked out at run time, and one style sheet for all,
    // which lazy components add little to.
    modulePreload: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    target: 'es2022',
  },
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
    setupFiles: ['./test-setup.ts'],
    restoreMocks: true,
    // Test files share each worker's modules and page (a fresh module graph and page per file took
    // three quarters of the run); test-setup.ts unmounts what a test rendered and clears local storage
    // and the page's inline style after every test (the suite passes in shuffled file orders too).
    isolate: false,
  },
});
