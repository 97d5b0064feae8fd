#!/usr/bin/python3
"""Measurements of rendered sound: the spectral peak, the level per window,
the onset, and the difference level between two recordings once aligned by
cross-correlation.

  measure.py peak FILE [--channel N]
  measure.py rms FILE WINDOW_MS [--channel N]
  measure.py onset FILE [--channel N] [--threshold T]
  measure.py diff FILE REFERENCE [--channel N]
"""

import argparse
import sys

import numpy as np
import soundfile


def read(path, channel=0):
    """One channel of a sound file as float64, and its rate."""
    data, rate = soundfile.read(path, dtype="float64", always_2d=True)
    return data[:, channel], rate


def peak_hz(samples, rate):
    """The frequency of the largest spectral peak, refined between bins."""
    windowed = samples * np.hanning(len(samples))
    spectrum = np.abs(np.fft.rfft(windowed))
    k = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-30)
    shift = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + shift) * rate / len(samples)


def rms_windows(samples, rate, window_ms):
    """The root mean square of each whole window of that length."""
    size = int(rate * window_ms / 1000)
    count = len(samples) // size
    frames = samples[:count * size].reshape(count, size)
    return np.sqrt(np.mean(frames ** 2, axis=1))


def onset(samples, threshold=1e-6):
    """The first frame whose magnitude passes the threshold, or -1."""
    loud = np.flatnonzero(np.abs(samples) > threshold)
    return int(loud[0]) if len(loud) else -1


def aligned_difference_db(samples, reference):
    """Shifts the reference to where it correlates best with the samples and
    gives the level of their difference over the overlap, in dB below the
    samples' own level."""
    size = 1 << int(np.ceil(np.log2(len(samples) + len(reference))))
    correlation = np.fft.irfft(np.fft.rfft(samples, size) * np.conj(np.fft.rfft(reference, size)), size)
    lag = int(np.argmax(correlation))
    if lag > size // 2:
        lag -= size
    if lag >= 0:
        a, b = samples[lag:], reference
    else:
        a, b = samples, reference[-lag:]
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    return 20 * np.log10(np.sqrt(np.mean((a - b) ** 2)) / np.sqrt(np.mean(a ** 2))), lag


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["peak", "rms", "onset", "diff"])
    parser.add_argument("file")
    parser.add_argument("other", nargs="?")
    parser.add_argument("--channel", type=int, default=0)
    parser.add_argument("--threshold", type=float, default=1e-6)
    args = parser.parse_args()
    samples, rate = read(args.file, args.channel)
    if args.what == "peak":
        print(f"{peak_hz(samples, rate):.3f}")
    elif args.what == "rms":
        print(" ".join(f"{v:.6f}" for v in rms_windows(samples, rate, float(args.other))))
    elif args.what == "onset":
        print(onset(samples, args.threshold))
    else:
        reference, _ = read(args.other, 0)
        level, lag = aligned_difference_db(samples, reference)
        print(f"{level:.2f} dB at lag {lag}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
