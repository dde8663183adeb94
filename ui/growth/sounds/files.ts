// The sound files built into the interface, by name.
import type { SoundName } from '../../data/sounds';

const FILES = import.meta.glob<string>('../../assets/sounds/*.mp3', {
  query: '?url',
  import: 'default',
  eager: true,
});

export function soundUrl(name: SoundName): string | undefined {
  return FILES[`../../assets/sounds/${name}.mp3`];
}

/** Fetches a sound's bytes; a missing file or a failed answer is an error. */
export async function fetchSound(name: SoundName): Promise<ArrayBuffer> {
  const url = soundUrl(name);
  if (!url) throw new Error(`no sound named ${name}`);
  const answer = await fetch(url);
  if (!answer.ok) throw new Error(`sound ${name}: ${answer.status}`);
  return answer.arrayBuffer();
}
