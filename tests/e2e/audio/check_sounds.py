#!/usr/bin/python3
"""Plays sox-made sounds as voices through the engine's offline render and
checks what comes out: a voice's pitch, a timed fade that falls linearly
at tick steps, and voices placed to the side and ahead of the listener.

  check_sounds.py SOUND_RENDER
"""

import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

RATE = 48000
TICK = RATE / 60  # frames between two engine ticks
failures = []


def check(what, ok, detail):
    print(f"{'ok  ' if ok else 'FAIL'} {what}: {detail}")
    if not ok:
        failures.append(what)


def sox(*args):
    subprocess.run(["sox", "-D", *args], check=True)


def render(renderer, source, out, *options):
    subprocess.run([renderer, source, out, *options], check=True)


def rms(samples):
    return float(np.sqrt(np.mean(samples ** 2)))


def main():
    renderer = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        path = lambda name: os.path.join(work, name)  # noqa: E731
        sox("-n", "-t", "wavpcm", "-r", str(RATE), "-c", "1", "-b", "16", path("tone.wav"),
            "synth", "2", "sine", "440", "vol", "0.5")
        tone, _ = measure.read(path("tone.wav"), 0)

        # Pitch 2 plays the 440 Hz tone an octave up, in half the time.
        render(renderer, path("tone.wav"), path("pitched.wav"), "--seconds", "1.5", "--pitch", "2")
        left, _ = measure.read(path("pitched.wav"), 0)
        start = measure.onset(left)
        peak = measure.peak_hz(left[start + 480:start + RATE - 480], RATE)
        check("pitch 2 gives 880 Hz", abs(peak - 880) < 1.0, f"{peak:.2f} Hz")
        check("and lasts half as long", measure.onset(left[start + RATE + 480:]) == -1,
              f"sound {RATE + 480} frames after the start")

        # A 1000 ms fade to 0 set with the play: every tick moves the gain by
        # 1/60 and the mix ramps to it over the next block, so the level
        # follows a straight line one tick late and ends at 1000 ms + a tick.
        render(renderer, path("tone.wav"), path("steady.wav"), "--seconds", "1.5")
        render(renderer, path("tone.wav"), path("faded.wav"), "--seconds", "1.5", "--fade-ms", "1000")
        steady, _ = measure.read(path("steady.wav"), 0)
        faded, _ = measure.read(path("faded.wav"), 0)
        start = measure.onset(faded)
        full = measure.rms_windows(steady[start:], RATE, 50)[:25]
        levels = measure.rms_windows(faded[start:], RATE, 50)[:25] / full
        centres = (np.arange(25) * 0.05 + 0.025) * RATE
        line = np.clip(1 - (centres - TICK) / RATE, 0, 1)
        worst = float(np.max(np.abs(levels[:19] - line[:19])))
        check("a 1000 ms fade falls linearly in 50 ms windows", worst < 0.01,
              f"largest distance from the line {worst:.4f}")
        slope = np.polyfit(centres[1:19] / RATE, levels[1:19], 1)[0]
        check("by 1/1000 ms", abs(slope + 1.0) < 0.01, f"slope {slope:.4f} per second")
        tail = rms(faded[start + int(1000 / 1000 * RATE + 2 * TICK):start + int(1.4 * RATE)])
        check("silent once the fade has ended", tail == 0.0, f"rms {tail:.2e}")

        # Placed voices with the engine's listener (looking along +z, y up):
        # far out at +x only the left channel plays; far out at +z both play
        # 3.01 dB down, as the default falloff model does not attenuate.
        reference = rms(tone[RATE // 4:RATE])
        for at, expected in ((("1000", "0", "0"), "left only"), (("0", "0", "1000"), "both -3.01 dB")):
            render(renderer, path("tone.wav"), path("placed.wav"), "--seconds", "1.2", "--at", *at)
            left, _ = measure.read(path("placed.wav"), 0)
            right, _ = measure.read(path("placed.wav"), 1)
            start = measure.onset(left)
            body = slice(start + RATE // 4, start + RATE)
            db = [20 * np.log10(max(rms(side[body]), 1e-12) / reference) for side in (left, right)]
            if expected == "left only":
                ok = abs(db[0] - 0.0) < 0.05 and db[1] < -120
            else:
                ok = all(abs(d + 3.0103) < 0.05 for d in db)
            check(f"a voice at ({', '.join(at)}) plays {expected}", ok, f"left {db[0]:.2f} dB, right {db[1]:.2f} dB")

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
