import { describe, expect, it } from 'vitest';
import { fitWithin, LOCAL_TARGET, shrinkPicture } from './shrink-picture';

describe('shrinkPicture', () => {
  it('refuses what is not a picture and passes small GIFs unchanged', async () => {
    await expect(
      shrinkPicture(new Blob(['hi'], { type: 'text/plain' }), LOCAL_TARGET),
    ).rejects.toThrow('That isn’t a picture');
    const gif = new Blob([new Uint8Array(1024)], { type: 'image/gif' });
    expect(await shrinkPicture(gif, LOCAL_TARGET)).toBe(gif);
  });

  it.each([
    [4000, 3000, 1024, [1024, 768]],
    [3000, 4000, 1600, [1200, 1600]],
    [800, 600, 1024, [800, 600]],
    [5000, 1, 1024, [1024, 1]],
  ] as const)('%i×%i within %i is %j', (w, h, max, size) => {
    expect(fitWithin(w, h, max)).toEqual(size);
  });
});
