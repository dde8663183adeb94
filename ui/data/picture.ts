import type { ImageStore } from './store';

/** Reads a picture whole into an inline data address of its own type. */
export function readPictureAsDataUrl(picture: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const fail = () => reject(new Error('Could not read the picture'));
    try {
      const reader = new FileReader();
      reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : fail());
      reader.onerror = fail;
      reader.readAsDataURL(picture);
    } catch {
      fail();
    }
  });
}

/** Pictures of the local back ends: kept inline in the Markdown that shows them. */
export const INLINE_IMAGES: ImageStore = Object.freeze({ upload: readPictureAsDataUrl });
