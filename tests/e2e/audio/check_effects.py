#!/usr/bin/python3
"""Plays sox-made signals through the engine's effects (effect_render) and
checks what comes out: each filter against sox's biquad and scipy's lfilter
with the cookbook coefficients, a swept sine against freqz, the delay's echo
lag, the reverb's decay and channel tunings, the tremolo's period, and the
equaliser as a cascade of its bands.

  check_effects.py EFFECT_RENDER
"""

import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402

RATE = 48000
CHANNELS = 2
TWO_PI = float(np.float32(2 * np.pi))  # the angle of the coefficients is taken with a float 2*pi
failures = []


def check(what, ok, detail):
    print(f"{'ok  ' if ok else 'FAIL'} {what}: {detail}")
    if not ok:
        failures.append(what)


def sox(*args):
    subprocess.run(["sox", "-D", "-R", *args], check=True)


RAW = ["-t", "f32", "-r", str(RATE), "-c", str(CHANNELS)]


def read_raw(path):
    return np.fromfile(path, dtype=np.float32).reshape(-1, CHANNELS).astype(np.float64)


def write_raw(path, frames):
    np.asarray(frames, dtype=np.float32).tofile(path)


def render(renderer, source, out, *effects):
    subprocess.run([renderer, source, out, str(CHANNELS), *effects], check=True)
    return read_raw(out)


def cookbook(kind, f0, q, gain=1.0):
    """b and a (a[0] = 1) of the five filters, from the cookbook formulas."""
    w0 = TWO_PI * f0 / RATE
    c, s = np.cos(w0), np.sin(w0)
    alpha = s / (2 * q)
    A = np.sqrt(gain)
    t = 2 * np.sqrt(A) * alpha
    if kind == "LPF2":
        b, a = [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "HPF2":
        b, a = [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif kind == "PeakEQ":
        b, a = [1 + alpha * A, -2 * c, 1 - alpha * A], [1 + alpha / A, -2 * c, 1 - alpha / A]
    elif kind == "LoShelf":
        b = [A * ((A + 1) - (A - 1) * c + t), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - t)]
        a = [(A + 1) + (A - 1) * c + t, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - t]
    else:  # HiShelf
        b = [A * ((A + 1) + (A - 1) * c + t), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - t)]
        a = [(A + 1) - (A - 1) * c + t, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - t]
    return np.array(b) / a[0], np.array(a) / a[0]


def difference_db(out, reference):
    return 20 * np.log10(np.sqrt(np.mean((out - reference) ** 2)) / np.sqrt(np.mean(reference ** 2)))


# kind, its parameters after "bypass", and (f0, q, gain) for the formulas
FILTERS = [
    ("LPF2", [1000, 1.5], (1000, 1.5)),
    ("HPF2", [1500, 3], (1500, 3)),
    ("PeakEQ", [2000, 2, 2.5], (2000, 2, 2.5)),
    ("LoShelf", [300, 1, 0.3], (300, 1, 0.3)),
    ("HiShelf", [6000, 1, 2], (6000, 1, 2)),
]


def effect_arg(kind, params, bypass=0):
    return f"{kind}Effect:" + ",".join(str(v) for v in [bypass, *params])


def check_filters(renderer, path):
    sox("-n", *RAW, path("noise.f32"), "synth", "2", "whitenoise", "vol", "0.25")
    noise = read_raw(path("noise.f32"))
    # A sweep from 20 Hz to 20 kHz, then silence for the tails to ring out.
    sox("-n", *RAW, path("sweep.f32"), "synth", "3", "sine", "20:20000", "vol", "0.25", "pad", "0", "0.5")
    sweep = read_raw(path("sweep.f32"))
    spectrum = np.fft.rfft(sweep[:, 0])
    freqs = np.fft.rfftfreq(len(sweep), 1 / RATE)
    band = (freqs > 100) & (freqs < 15000) & (np.abs(spectrum) > 0.1 * np.abs(spectrum).max())

    for kind, params, formula in FILTERS:
        b, a = cookbook(kind, *formula)
        out = render(renderer, path("noise.f32"), path("filtered.f32"), effect_arg(kind, params))
        sox(*RAW, path("noise.f32"), *RAW, path("sox.f32"), "biquad", *[f"{v:.17g}" for v in (*b, *a)])
        by_sox = read_raw(path("sox.f32"))
        by_scipy = signal.lfilter(b, a, noise, axis=0)
        against_sox, against_scipy = difference_db(out, by_sox), difference_db(out, by_scipy)
        check(f"{kind} on white noise against sox's biquad and scipy's lfilter",
              against_sox <= -80 and against_scipy <= -80, f"{against_sox:.1f} dB, {against_scipy:.1f} dB")

        swept = render(renderer, path("sweep.f32"), path("swept.f32"), effect_arg(kind, params))
        measured = 20 * np.log10(np.abs(np.fft.rfft(swept[:, 0])[band] / spectrum[band]))
        _, response = signal.freqz(b, a, worN=freqs[band], fs=RATE)
        error = np.max(np.abs(measured - 20 * np.log10(np.abs(response))))
        check(f"{kind} response to a swept sine against freqz", error < 0.05, f"largest error {error:.4f} dB")

    # The equaliser: its eight bands as one cascade, and bypassed bit for bit its input.
    bands = [("HPF2", [60, 1]), ("LoShelf", [200, 1, 2]), ("PeakEQ", [500, 1, 0.5]), ("PeakEQ", [1000, 2, 1.5]),
             ("PeakEQ", [2500, 1, 0.7]), ("PeakEQ", [5000, 1, 1.5]), ("HiShelf", [8000, 1, 0.5]), ("LPF2", [16000, 1])]
    band_args = ["+" + effect_arg(kind, params) for kind, params in bands]
    out = render(renderer, path("noise.f32"), path("eq.f32"), "EQEffect:0", *band_args)
    cascade = noise
    for kind, params in bands:
        cascade = signal.lfilter(*cookbook(kind, *params), cascade, axis=0)
    level = difference_db(out, cascade)
    check("equaliser against the cascade of its bands in scipy", level <= -80, f"{level:.1f} dB")
    bypassed = render(renderer, path("noise.f32"), path("eq_bypassed.f32"), "EQEffect:1", *band_args)
    check("bypassed equaliser gives its input bit for bit", np.array_equal(bypassed, noise),
          f"largest difference {np.max(np.abs(bypassed - noise)):.2e}")


def check_delay(renderer, path):
    for seconds in (0.1, 0.25):
        out = render(renderer, path("noise.f32"), path("delayed.f32"), f"DelayEffect:0,{seconds},0,0.5")
        noise = read_raw(path("noise.f32"))
        # The echo is the strongest correlation away from the dry signal at lag 0.
        size = 1 << int(np.ceil(np.log2(2 * len(noise))))
        correlation = np.fft.irfft(np.fft.rfft(out[:, 0], size) * np.conj(np.fft.rfft(noise[:, 0], size)), size)
        lag = int(np.argmax(correlation[100:size // 2])) + 100
        expected = round(seconds * RATE) + 1  # a time of 0 is already one frame
        check(f"delay of {seconds} s echoes {expected} frames later", lag == expected, f"lag {lag}")


def decay_seconds(response, drop_db=30):
    """The time at which the backward-integrated energy falls drop_db below its start."""
    energy = np.cumsum(response[::-1] ** 2)[::-1]
    curve = 10 * np.log10(energy / energy[0] + 1e-30)
    return np.argmax(curve < -drop_db) / RATE


def check_reverb(renderer, path):
    impulse = np.zeros((4 * RATE, CHANNELS))
    impulse[0, :] = 1.0
    write_raw(path("impulse.f32"), impulse)
    times = {}
    for size in (0.2, 0.9):
        response = render(renderer, path("impulse.f32"), path("reverb.f32"), f"Reverb1Effect:0,{size},0.1,1")
        times[size] = decay_seconds(response[:, 0])
    check("a larger room decays longer", times[0.9] > 2 * times[0.2],
          f"-30 dB after {times[0.2]:.3f} s at size 0.2, {times[0.9]:.3f} s at size 0.9")
    left, right = response[:, 0], response[:, 1]
    onsets = (measure.onset(left, 0), measure.onset(right, 0))
    similarity = np.dot(left, right) / np.sqrt(np.dot(left, left) * np.dot(right, right))
    check("left and right have their own tunings", onsets == (1116, 1139) and abs(similarity) < 0.5,
          f"first echoes at {onsets}, correlation {similarity:.3f}")


def check_tremolo(renderer, path):
    sox("-n", *RAW, path("tone.f32"), "synth", "4", "sine", "1000", "vol", "0.5")
    for rate, heard in ((3, 3), (7, 7), (25, 20)):
        out = render(renderer, path("tone.f32"), path("tremolo.f32"), f"TremoloEffect:0,{rate},1,0,2")
        envelope = measure.rms_windows(out[:, 0], RATE, 1)  # 1 ms: one cycle of the tone
        envelope = envelope - envelope.mean()
        peak = measure.peak_hz(envelope, 1000)
        check(f"tremolo at rate {rate} pulses at {heard} Hz", abs(peak - heard) < 0.05, f"{peak:.3f} Hz")


def main():
    renderer = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        path = lambda name: os.path.join(work, name)  # noqa: E731
        check_filters(renderer, path)
        check_delay(renderer, path)
        check_reverb(renderer, path)
        check_tremolo(renderer, path)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
