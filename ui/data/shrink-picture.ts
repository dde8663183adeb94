// Pictures are shrunk before upload: local back ends keep them inline in local
// storage, so they get the smaller size.

const GIF_LIMIT = 1.5 * 1024 * 1024;

export interface ShrinkTarget {
  maxSide: number;
  quality: number;
}

export const SERVER_TARGET: ShrinkTarget = { maxSide: 1600, quality: 0.85 };
export const LOCAL_TARGET: ShrinkTarget = { maxSide: 1024, quality: 0.78 };

/** The drawn size: the longer side at most `maxSide`, never enlarged, at least 1 pixel. */
export function fitWithin(width: number, height: number, maxSide: number): [number, number] {
  const scale = Math.min(1, maxSide / Math.max(width, height));
  return [Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale))];
}

function encode(canvas: HTMLCanvasElement, type: string, quality: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

export async function shrinkPicture(file: Blob, target: ShrinkTarget): Promise<Blob> {
  if (!file.type.startsWith('image/')) throw new Error('That isn’t a picture');
  if (file.type === 'image/gif' && file.size <= GIF_LIMIT) return file;
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(file);
  } catch {
    throw new Error('Couldn’t read that picture');
  }
  const [width, height] = fitWithin(bitmap.width, bitmap.height, target.maxSide);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('Couldn’t read that picture');
  context.drawImage(bitmap, 0, 0, width, height);
  bitmap.close();
  // WebP where the platform can encode it, else JPEG.
  const webp = await encode(canvas, 'image/webp', target.quality);
  if (webp?.type === 'image/webp') return webp;
  const jpeg = await encode(canvas, 'image/jpeg', target.quality);
  if (!jpeg) throw new Error('Couldn’t read that picture');
  return jpeg;
}
