#!/usr/bin/python3
"""Streams an oggenc-made file (left 440 Hz, right 660 Hz, 1 s) from disk
through the engine's offline render and checks both sides' frequencies and
that the whole sound is heard: its duration to within 50 ms.

  check_ogg_stream.py OGG_STREAM_RENDER
"""

import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

failures = []


def check(what, ok, detail):
    print(f"{'ok  ' if ok else 'FAIL'} {what}: {detail}")
    if not ok:
        failures.append(what)


def main():
    renderer = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        wav, ogg, out = (os.path.join(work, name) for name in ("tone.wav", "tone.ogg", "out.wav"))
        subprocess.run(["sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav,
                        "synth", "1", "sine", "440", "sine", "660", "gain", "-6"], check=True)
        subprocess.run(["oggenc", "-Q", "-o", ogg, wav], check=True)
        subprocess.run([renderer, ogg, out], check=True)
        for channel, hz in ((0, 440), (1, 660)):
            samples, rate = measure.read(out, channel)
            start = measure.onset(samples, 1e-3)
            end = len(samples) - measure.onset(samples[::-1], 1e-3)
            duration = (end - start) / rate
            check(f"channel {channel} lasts 1 s", abs(duration - 1.0) <= 0.05, f"{duration:.3f} s")
            peak = measure.peak_hz(samples[start:end], rate)
            check(f"channel {channel} peaks at {hz} Hz", abs(peak - hz) < 1.0, f"{peak:.2f} Hz")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
