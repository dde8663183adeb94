import '@testing-library/svelte/vitest';
import { afterEach } from 'vitest';

afterEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('style');
});
