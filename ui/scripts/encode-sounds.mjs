// Encodes the generated sounds (16-bit mono WAV) as MP3, the format the interface ships.
// Usage: node scripts/encode-sounds.mjs WAV_FOLDER OUT_FOLDER   (run by scripts/make-sounds.py)
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, join } from 'node:path';
import { runInNewContext } from 'node:vm';

// The package's module entry misses some of its own names; its one-file build defines them all
// and sets up a global `lamejs`, so it is run in a context of its own.
const bundle = createRequire(import.meta.url).resolve('lamejs/lame.all.js');
/** @type {{ lamejs?: { Mp3Encoder: new (channels: number, rate: number, kbps: number) => Mp3Encoder } }} */
const context = {};
runInNewContext(readFileSync(bundle, 'utf8'), context);
const lamejs = context.lamejs ?? missing();

/** @returns {never} */
function missing() {
  throw new Error(`${bundle} did not define the encoder`);
}

/** @typedef {{ encodeBuffer(samples: Int16Array): Int8Array, flush(): Int8Array }} Mp3Encoder */

const KBPS = 96;

/** @param {string} path @returns {{ rate: number, samples: Int16Array }} */
function readWav(path) {
  const bytes = readFileSync(path);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.toString('ascii', 0, 4) !== 'RIFF' || bytes.toString('ascii', 8, 12) !== 'WAVE') {
    throw new Error(`${path}: not a WAV file`);
  }
  /** @type {{ channels: number, rate: number, bits: number } | undefined} */
  let format;
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('ascii', at, at + 4);
    const size = view.getUint32(at + 4, true);
    if (id === 'fmt ') {
      format = {
        channels: view.getUint16(at + 10, true),
        rate: view.getUint32(at + 12, true),
        bits: view.getUint16(at + 22, true),
      };
    } else if (id === 'data') {
      if (!format || format.channels !== 1 || format.bits !== 16) {
        throw new Error(`${path}: expected 16-bit mono samples`);
      }
      const samples = new Int16Array(size / 2);
      for (let i = 0; i < samples.length; i++) samples[i] = view.getInt16(at + 8 + i * 2, true);
      return { rate: format.rate, samples };
    }
    at += 8 + size + (size % 2);
  }
  throw new Error(`${path}: no sample data`);
}

/** @param {{ rate: number, samples: Int16Array }} sound */
function encode({ rate, samples }) {
  const encoder = new lamejs.Mp3Encoder(1, rate, KBPS);
  const parts = [];
  const block = 1152;
  for (let i = 0; i < samples.length; i += block) {
    const out = encoder.encodeBuffer(samples.subarray(i, i + block));
    if (out.length) parts.push(Buffer.from(out));
  }
  const end = encoder.flush();
  if (end.length) parts.push(Buffer.from(end));
  return Buffer.concat(parts);
}

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error('usage: node scripts/encode-sounds.mjs WAV_FOLDER OUT_FOLDER');
  process.exit(2);
}
for (const file of readdirSync(from)
  .filter((f) => f.endsWith('.wav'))
  .sort()) {
  const target = join(to, `${basename(file, '.wav')}.mp3`);
  writeFileSync(target, encode(readWav(join(from, file))));
  console.log(target);
}
