#!/usr/bin/python3
"""Plays two mono tracks made by oggenc (440 Hz and 660 Hz, each after the
same quarter second of silence) as one sync group through the engine's
offline render, and checks on both output channels that each tone comes out
at the level it went in (the group's source is not spatial, so a mono track
is not panned 3 dB down), and that the two tones are in lock step: each
track correlates best with the output at the same lag, and their sum leaves
nothing above -30 dB once aligned.

  check_sync_group.py SYNC_GROUP_RENDER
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


def amplitude_at(samples, rate, hz):
    """The amplitude of the sinusoid at hz, from a Hann-windowed spectrum."""
    windowed = samples * np.hanning(len(samples))
    spectrum = np.abs(np.fft.rfft(windowed))
    k = int(round(hz * len(samples) / rate))
    return spectrum[k - 2:k + 3].max() * 2 / np.sum(np.hanning(len(samples)))


def main():
    renderer = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        sources = {}
        paths = []
        for hz in (440, 660):
            wav, ogg = (os.path.join(work, f"tone{hz}.{ext}") for ext in ("wav", "ogg"))
            subprocess.run(["sox", "-D", "-n", "-r", "48000", "-c", "1", "-b", "16", wav,
                            "synth", "1", "sine", str(hz), "gain", "-8", "pad", "0.25", "0"], check=True)
            subprocess.run(["oggenc", "-Q", "-o", ogg, wav], check=True)
            sources[hz], _ = measure.read(wav)
            paths.append(ogg)
        out = os.path.join(work, "out.wav")
        subprocess.run([renderer, paths[0], paths[1], out, "--seconds", "1.6"], check=True)

        lags = {}
        for channel in (0, 1):
            samples, rate = measure.read(out, channel)
            start = int(0.4 * rate)
            steady = slice(start, start + int(0.8 * rate))
            for hz in (440, 660):
                reference = sources[hz]
                ratio_db = 20 * np.log10(amplitude_at(samples[steady], rate, hz) /
                                         amplitude_at(reference[steady], rate, hz))
                check(f"channel {channel} {hz} Hz at unity", abs(ratio_db) < 0.5, f"{ratio_db:+.2f} dB")
                _, lags[(channel, hz)] = measure.aligned_difference_db(samples, reference)
            check(f"channel {channel} tracks in lock step", lags[(channel, 440)] == lags[(channel, 660)],
                  f"lags {lags[(channel, 440)]} and {lags[(channel, 660)]} frames")
            level, lag = measure.aligned_difference_db(samples, sources[440] + sources[660])
            check(f"channel {channel} is the sum of the tracks", level < -30, f"{level:.1f} dB at lag {lag}")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
