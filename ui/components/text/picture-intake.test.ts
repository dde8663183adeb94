import { toast } from 'svelte-sonner';
import { describe, expect, it, vi } from 'vitest';
import { pictureFiles, takePictures } from './picture-intake';

const file = (name: string, type: string) => new File(['x'], name, { type });

// Refuses files named "bad…", as the images service refuses what is no picture.
const images = {
  upload: (picture: Blob) => {
    const name = (picture as File).name;
    return name.startsWith('bad')
      ? Promise.reject(new Error('That isn’t a picture'))
      : Promise.resolve(`/stored/${name}`);
  },
};

describe('picture intake', () => {
  it('places each upload in turn, tells a failure by its name and goes on', async () => {
    const errors = vi.spyOn(toast, 'error').mockImplementation(() => 0);
    const placed: string[] = [];
    const files = [file('a.png', 'image/png'), file('bad.txt', 'text/plain'), file('c.gif', '')];
    const n = await takePictures(
      images,
      files,
      (url) => void placed.push(url),
      (f) => f.name,
    );
    expect(n).toBe(2);
    expect(placed).toEqual(['/stored/a.png', '/stored/c.gif']);
    expect(errors).toHaveBeenCalledWith('Couldn’t add bad.txt: That isn’t a picture');

    await takePictures(images, [file('bad.png', 'image/png')], () => undefined);
    expect(errors).toHaveBeenLastCalledWith('Couldn’t add the picture: That isn’t a picture');
    errors.mockRestore();
  });

  it('keeps every file, or only pictures and untyped files when asked', () => {
    const list = [file('a.png', 'image/png'), file('b.txt', 'text/plain'), file('c', '')];
    const fileList = list as unknown as FileList;
    expect(pictureFiles(fileList).map((f) => f.name)).toEqual(['a.png', 'b.txt', 'c']);
    expect(pictureFiles(fileList, true).map((f) => f.name)).toEqual(['a.png', 'c']);
    expect(pictureFiles(undefined)).toEqual([]);
  });
});
