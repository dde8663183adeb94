import '@testing-library/svelte/vitest';
import { afterEach } from 'vitest';

afterEach(() => {
  // Files that talk to the real server run in Node, without a page.
  if (typeof document === 'undefined') return;
  localStorage.clear();
  document.documentElement.removeAttribute('style');
});
