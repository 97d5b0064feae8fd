#!/usr/bin/env python3
"""The demo's sounds, made in code like its texture page.

Run as `sounds.py DIR` to write DIR/bump.wav and DIR/music.ogg:

    bump.wav   a 0.12 s thud: an 80 Hz sine under a fast decay, 16-bit mono
               at 48000 Hz, so that it lies far below every note of the music
    music.ogg  a 4 s loop of eight notes (a C major arpeggio up and down,
               523 to 1047 Hz) with soft attacks and releases, encoded by
               oggenc from a WAV made here

The end-to-end test tells the two apart by frequency: the bump is all
below 150 Hz, the music all above 400 Hz.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 48000
BUMP_HZ = 80.0
BUMP_SECONDS = 0.12
NOTES_HZ = [523.25, 659.25, 783.99, 1046.50, 783.99, 659.25, 523.25, 392.00 * 2]
NOTE_SECONDS = 0.5


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def bump():
    frames = int(RATE * BUMP_SECONDS)
    return [0.8 * math.exp(-i / (RATE * 0.03)) * math.sin(2 * math.pi * BUMP_HZ * i / RATE) for i in range(frames)]


def music():
    samples = []
    per_note = int(RATE * NOTE_SECONDS)
    ramp = int(RATE * 0.02)
    for hz in NOTES_HZ:
        for i in range(per_note):
            envelope = min(1.0, i / ramp, (per_note - i) / ramp)
            samples.append(0.25 * envelope * math.sin(2 * math.pi * hz * i / RATE))
    return samples


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    write_wav(os.path.join(out_dir, "bump.wav"), bump())
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "music.wav")
        write_wav(source, music())
        subprocess.run(["oggenc", "-Q", "-q", "4", "-o", os.path.join(out_dir, "music.ogg"), source], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
