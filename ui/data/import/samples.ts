// The sample exports of the import tests, read from samples/ beside this file.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { PickedFile } from './read-files';

export const SAMPLES = resolve(__dirname, 'samples');

export function sample(name: string): PickedFile {
  return { name, text: readFileSync(resolve(SAMPLES, name), 'utf8') };
}
