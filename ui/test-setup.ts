import { act, cleanup, setup } from '@testing-library/svelte';
import { afterEach, beforeEach } from 'vitest';

// Registered here rather than by importing '@testing-library/svelte/vitest': a set-up file runs for
// every test file, while an imported module's hooks register only in the first file of a worker that
// shares its modules.
beforeEach(async () => {
  await setup();
  return async () => {
    await act();
    cleanup();
  };
});

afterEach(() => {
  // Files that talk to the real server run in Node, without a page.
  if (typeof document === 'undefined') return;
  localStorage.clear();
  document.documentElement.removeAttribute('style');
});
