import { describe, expect, it } from 'vitest';
import type { ImageStore } from '../../data/store';
import { dataBlob, uploadPictures } from './upload';

const PIXEL =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

/** Pictures "uploaded" to numbered addresses; the one after `failAt` uploads is refused. */
function images(failAt = Infinity) {
  const got: Blob[] = [];
  const store: ImageStore = {
    upload: async (picture) => {
      if (got.length >= failAt) throw new Error('refused');
      got.push(picture);
      return `/v1/images/${got.length}`;
    },
  };
  return { store, got };
}

describe('pictures of a text uploaded with the copy', () => {
  it('each picture line becomes the uploaded address with the alt text, brackets removed', async () => {
    const { store, got } = images();
    const text = [
      'Forms first.',
      `  ![receipt [scan]](data:image/png;base64,${PIXEL})`,
      'not a picture: ![x](data:image/png;base64,AAAA) inline',
      '![x](data:image/png;base64,AAAA) ![y](data:image/png;base64,AAAA)',
      `![](data:image/gif;base64,R0lGODlhAQABAAAAACw=)`,
    ].join('\n');
    expect(await uploadPictures(text, store)).toBe(
      [
        'Forms first.',
        '![receipt scan](/v1/images/1)',
        'not a picture: ![x](data:image/png;base64,AAAA) inline',
        '![x](data:image/png;base64,AAAA) ![y](data:image/png;base64,AAAA)',
        '![](/v1/images/2)',
      ].join('\n'),
    );
    expect(got.map((b) => b.type)).toEqual(['image/png', 'image/gif']);
    expect(new Uint8Array(await got[0]!.arrayBuffer())).toEqual(
      new Uint8Array(Buffer.from(PIXEL, 'base64')),
    );
  });

  it('a picture that fails to upload leaves an empty line; a text without pictures is untouched', async () => {
    const { store } = images(0);
    expect(await uploadPictures(`a\n![p](data:image/png;base64,${PIXEL})\nb`, store)).toBe(
      'a\n\nb',
    );
    expect(await uploadPictures('![p](https://example.org/p.png)', store)).toBe(
      '![p](https://example.org/p.png)',
    );
  });

  it('reads a data address without the network, and refuses what is not one', async () => {
    expect(await dataBlob('data:text/plain,a%20b').text()).toBe('a b');
    expect(() => dataBlob('https://example.org/p.png')).toThrow();
  });
});
