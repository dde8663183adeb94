// Taking pictures into a text or a card: the accepted types, the files of a choice,
// a paste or a drop, and the upload of each one in turn.
import { errorText, toastError } from '../../data/report';

/** What a picture chooser offers. */
export const PICTURE_TYPES = 'image/png,image/jpeg,image/webp,image/gif';

interface Uploader {
  upload(picture: Blob): Promise<string>;
}

/**
 * The files of a chosen, pasted or dropped list. `picturesOnly` leaves out files that
 * declare another type, for editors that let the browser handle those itself.
 */
export function pictureFiles(list: FileList | null | undefined, picturesOnly = false): File[] {
  const files = [...(list ?? [])];
  return picturesOnly ? files.filter((f) => f.type.startsWith('image/') || f.type === '') : files;
}

/**
 * Uploads the files one after another and hands each stored address to `place`. A
 * failure is told with `failure(file)` naming it ("the picture" by default) and the
 * next file still goes. Answers how many were placed.
 */
export async function takePictures(
  images: Uploader,
  files: readonly File[],
  place: (address: string, file: File) => void | Promise<void>,
  failure: (file: File) => string = () => 'the picture',
): Promise<number> {
  let placed = 0;
  for (const file of files) {
    let address: string;
    try {
      address = await images.upload(file);
    } catch (err) {
      toastError(`Couldn’t add ${failure(file)}: ${errorText(err)}`);
      continue;
    }
    await place(address, file);
    placed++;
  }
  return placed;
}
