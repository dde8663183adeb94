import { describe, expect, it } from 'vitest';
import { compareVersions } from './version';

describe('compareVersions', () => {
  it.each([
    ['1.10.0', '1.9.3', 1],
    ['1.6', '1.6.0', 0],
    ['1.6.0.0', '1.6', 0],
    ['1.6.1', '1.6', 1],
    ['2', '1.99.99', 1],
    ['1.6.2', '1.6.2', 0],
    ['1.5.9', '1.6.0', -1],
    // A part counts by its leading digits: a pre-release reads as its release, never above it.
    ['1.7.0-beta', '1.7.0', 0],
    ['1.7.0-rc2', '1.6.9', 1],
    ['1.7.1-beta', '1.7.0', 1],
    ['1.x.3', '1.0.3', 0],
    ['', '0', 0],
    ['garbage', '0.0.1', -1],
    ['1..2', '1.0.2', 0],
    ['010.1', '10.1', 0],
    [' 1 . 2 ', '1.2', 0],
    ['1e3', '1', 0],
    ['-1', '0', 0],
  ])('%j against %j gives %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(-expected || 0);
  });
});
