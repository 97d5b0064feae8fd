#!/usr/bin/python3
"""Plays sox-made sounds through the engine's offline render and checks
what comes out: pitch, level, sides, onset, and closeness to sox's own
resampling of the same sound.

  check_render.py AUDIO_RENDER
"""

import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

RATE = 48000
PLAIN_VOICE = 1 / np.sqrt(2)  # a source at the listener: -3 dB on each side
failures = []


def check(what, ok, detail):
    print(f"{'ok  ' if ok else 'FAIL'} {what}: {detail}")
    if not ok:
        failures.append(what)


def sox(*args):
    subprocess.run(["sox", "-D", *args], check=True)


def render(renderer, source, out, *options):
    subprocess.run([renderer, source, out, *options], check=True)


def step_ratio(pitch, rate):
    """The pitch the engine really plays: its step is whole 1/16384ths of a frame."""
    step = np.floor(np.float32(pitch) * np.float32(rate) / np.float32(RATE) * np.float32(16384))
    return float(step) * RATE / (16384 * rate)


def main():
    renderer = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        path = lambda name: os.path.join(work, name)  # noqa: E731

        # A cosine (it starts at its peak, so the onset is exact) at 22050 Hz,
        # 16-bit mono, played at pitch 1.3 from a tick 5 ms after a block.
        sox("-n", "-t", "wavpcm", "-r", "22050", "-c", "1", "-b", "16", path("tone.wav"),
            "synth", "0.5", "sine", "440", "0", "25", "vol", "0.5")
        render(renderer, path("tone.wav"), path("pitched.wav"), "--pitch", "1.3", "--delay-ms", "5")
        left, _ = measure.read(path("pitched.wav"), 0)
        ratio = step_ratio(1.3, 22050)
        start = 800 + 240
        length = int(0.5 * 22050 / (ratio * 22050 / RATE))
        check("onset 240 frames into the second block", measure.onset(left) == start, measure.onset(left))
        peak = measure.peak_hz(left[start:start + length], RATE)
        check("spectral peak at 440 Hz x 1.3", abs(peak - 440 * 1.3) < 1.0, f"{peak:.2f} Hz")
        # Windows of 50 ms hold nearly 29 cycles: a part cycle moves the level little.
        levels = measure.rms_windows(left[start + 480:start + length - 480], RATE, 50)
        expected = 0.5 / np.sqrt(2) * PLAIN_VOICE
        check("steady level of a plain voice", np.all(np.abs(20 * np.log10(levels / expected)) < 0.1),
              f"{levels.min():.4f}..{levels.max():.4f} against {expected:.4f}")
        tail = measure.rms_windows(left[start + length + 480:], RATE, 10)
        check("silence once the sound ended", np.all(tail == 0), f"largest {tail.max():.2e}")
        sox(path("tone.wav"), "-r", str(RATE), "-e", "floating-point", "-b", "32", path("reference.wav"),
            "speed", f"{ratio:.12f}")
        reference, _ = measure.read(path("reference.wav"), 0)
        level, lag = measure.aligned_difference_db(left[:start + length] / PLAIN_VOICE, reference[:length])
        check("linear resampling against sox's resampler", level < -40 and lag == start,
              f"{level:.1f} dB at lag {lag}")

        # A 44.1 kHz 16-bit stereo sound keeps its sides.
        sox("-n", "-t", "wavpcm", "-r", "44100", "-c", "2", "-b", "16", path("stereo.wav"),
            "synth", "0.5", "sine", "300", "sine", "1000", "vol", "0.5")
        render(renderer, path("stereo.wav"), path("sides.wav"), "--non-spatial")
        for channel, hz in ((0, 300), (1, 1000)):
            samples, _ = measure.read(path("sides.wav"), channel)
            body = samples[800 + 480:800 + 20000]
            peak = measure.peak_hz(body, RATE)
            level = np.sqrt(np.mean(body ** 2))
            check(f"channel {channel} carries {hz} Hz", abs(peak - hz) < 1.0 and abs(level - 0.5 / np.sqrt(2)) < 0.005,
                  f"{peak:.2f} Hz at {level:.4f}")

        # With the engine's listener (looking along +z, y up) a source at +x is on the left.
        render(renderer, path("tone.wav"), path("placed.wav"), "--listener-along-z", "--position", "10", "0", "0")
        left, _ = measure.read(path("placed.wav"), 0)
        right, _ = measure.read(path("placed.wav"), 1)
        check("a source at +x plays on the left", np.sqrt(np.mean(left ** 2)) > 0.1 and np.max(np.abs(right)) < 1e-6,
              f"left {np.sqrt(np.mean(left ** 2)):.4f}, right peak {np.max(np.abs(right)):.2e}")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
