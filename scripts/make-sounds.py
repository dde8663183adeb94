#!/usr/bin/env python3
"""Synthesises the interface's eight sounds into ui/assets/sounds/.

Each sound is a few sine partials with short attack and exponential decay envelopes,
a touch of filtered noise for the attack, and a soft limiter. The samples are written as
WAV with the standard library, then encoded as MP3 by ui/scripts/encode-sounds.mjs (the
interface's dev packages: run `npm ci` in ui/ first). The output is committed, so building
the interface needs no audio tools.

    python3 scripts/make-sounds.py [OUT_DIR]
"""
import math
import subprocess
import tempfile
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22_050


def note(freq, start, length, level=0.5, attack=0.005, decay=0.25, partials=((1, 1.0),)):
    """A struck tone: partials (ratio, weight) under an attack ramp and an exponential fall."""
    return ("tone", freq, start, length, level, attack, decay, partials)


def noise(start, length, level=0.08, decay=0.02):
    """A short breath of low-passed noise that softens a tone's attack."""
    return ("noise", start, length, level, decay)


BELL = ((1, 1.0), (2.0, 0.35), (3.01, 0.12), (4.2, 0.05))
SOFT = ((1, 1.0), (2.0, 0.18))
PLUCK = ((1, 1.0), (2.0, 0.5), (3.0, 0.25), (4.0, 0.12))

# Pitches in Hz (equal temperament, A4 = 440).
C5, D5, E5, G5, A5 = 523.25, 587.33, 659.26, 783.99, 880.0
C6, E6, G6 = 1046.5, 1318.5, 1568.0
G4, A4 = 392.0, 440.0

SOUNDS = {
    # A bright two-note chime: something finished.
    "complete": [noise(0, 0.03), note(E5, 0, 0.5, 0.45, decay=0.18, partials=BELL),
                 note(A5, 0.08, 0.6, 0.45, decay=0.22, partials=BELL)],
    # A single small pluck, lighter than "complete".
    "subtask": [noise(0, 0.02, 0.05), note(G5, 0, 0.35, 0.4, decay=0.1, partials=PLUCK)],
    # Three rising notes.
    "goal": [noise(0, 0.03), note(C5, 0, 0.5, 0.38, decay=0.16, partials=BELL),
             note(E5, 0.09, 0.5, 0.38, decay=0.16, partials=BELL),
             note(G5, 0.18, 0.8, 0.42, decay=0.3, partials=BELL)],
    # A rising arpeggio that lands on a held chord.
    "dailyGoal": [noise(0, 0.03), note(C5, 0, 0.4, 0.33, decay=0.14, partials=BELL),
                  note(E5, 0.08, 0.4, 0.33, decay=0.14, partials=BELL),
                  note(G5, 0.16, 0.4, 0.33, decay=0.14, partials=BELL),
                  note(C6, 0.24, 1.0, 0.38, decay=0.4, partials=BELL)],
    # A full, warm chord with a high sparkle: the whole day is done.
    "dayDone": [noise(0, 0.04, 0.06), note(C5, 0, 1.4, 0.28, decay=0.6, partials=SOFT),
                note(E5, 0.03, 1.4, 0.26, decay=0.6, partials=SOFT),
                note(G5, 0.06, 1.4, 0.26, decay=0.6, partials=SOFT),
                note(C6, 0.25, 1.2, 0.22, decay=0.45, partials=BELL),
                note(E6, 0.35, 1.0, 0.16, decay=0.35, partials=BELL),
                note(G6, 0.45, 0.9, 0.12, decay=0.3, partials=BELL)],
    # A gentle bowl-like tone, struck twice: time is up.
    "focusDone": [note(A4, 0, 1.5, 0.4, attack=0.01, decay=0.7,
                       partials=((1, 1.0), (2.76, 0.3), (5.4, 0.08))),
                  note(A4, 0.6, 1.4, 0.3, attack=0.01, decay=0.6,
                       partials=((1, 1.0), (2.76, 0.3), (5.4, 0.08)))],
    # A soft shimmer rising over a low note: a dream came true.
    "dream": [note(G4, 0, 1.6, 0.28, attack=0.08, decay=0.8, partials=SOFT)]
    + [note(f, 0.1 + i * 0.07, 0.9, 0.14, decay=0.3, partials=BELL)
       for i, f in enumerate((D5, G5, A5, D5 * 2, G5 * 2))],
    # Two falling notes, a nudge rather than a fanfare.
    "reminder": [noise(0, 0.02, 0.05), note(A5, 0, 0.45, 0.4, decay=0.16, partials=BELL),
                 note(E5, 0.16, 0.6, 0.4, decay=0.22, partials=BELL)],
}


def render(parts, rng):
    end = max(p[2] + p[3] if p[0] == "tone" else p[1] + p[2] for p in parts) + 0.05
    out = [0.0] * int(end * RATE)
    for part in parts:
        if part[0] == "tone":
            _, freq, start, length, level, attack, decay, partials = part
            first = int(start * RATE)
            weight = sum(w for _, w in partials)
            for i in range(int(length * RATE)):
                t = i / RATE
                env = min(1.0, t / attack) * math.exp(-t / decay)
                # The last 20 ms fade to nothing, so no sound ends in a click.
                env *= min(1.0, (length - t) / 0.02)
                value = sum(w * math.sin(2 * math.pi * freq * r * t) for r, w in partials)
                out[first + i] += level * env * value / weight
        else:
            _, start, length, level, decay = part
            first = int(start * RATE)
            low = 0.0
            for i in range(int(length * RATE)):
                t = i / RATE
                low += 0.3 * (rng.uniform(-1, 1) - low)
                out[first + i] += level * math.exp(-t / decay) * low
    # A soft limiter keeps stacked partials from clipping.
    return [math.tanh(1.2 * x) / math.tanh(1.2) for x in out]


def write(path, samples):
    with wave.open(str(path), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))


def main():
    ui = Path(__file__).resolve().parent.parent / "ui"
    out = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ui / "assets/sounds"
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as wavs:
        for name, parts in SOUNDS.items():
            # One fixed seed per sound: the same script always writes the same files.
            write(Path(wavs) / f"{name}.wav", render(parts, random.Random(name)))
        subprocess.run(["node", "scripts/encode-sounds.mjs", wavs, str(out)], cwd=ui, check=True)


if __name__ == "__main__":
    main()
