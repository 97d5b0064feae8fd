#!/usr/bin/python3
"""Where in a sound a recording of it starts, found with numpy.

  start_offset.py SOUND RECORDING EXPECTED TOLERANCE

The recording's onset is its first sample above a tenth of its peak. A
window from 50 ms after the onset (so that a first moment played from
another place does not count) is cross-correlated with the sound; the lag
of the best match, less those 50 ms, is where the recording started in the
sound. Prints it; the exit status is 0 when it lies within TOLERANCE
seconds of EXPECTED.
"""

import sys

import numpy as np
import soundfile


def mono(path):
    samples, rate = soundfile.read(path, dtype="float64")
    if samples.ndim == 2:
        samples = samples.mean(axis=1)
    return samples, rate


def main():
    sound_path, recording_path = sys.argv[1], sys.argv[2]
    expected, tolerance = float(sys.argv[3]), float(sys.argv[4])
    sound, rate = mono(sound_path)
    recording, recording_rate = mono(recording_path)
    if rate != recording_rate:
        print(f"rates differ: {rate} and {recording_rate}")
        return 1
    peak = np.max(np.abs(recording))
    if peak < 1e-3:
        print("the recording is silent")
        return 1
    onset = int(np.argmax(np.abs(recording) > 0.1 * peak))
    skip = int(0.05 * rate)
    window = recording[onset + skip:onset + skip + int(0.3 * rate)]
    size = 1 << int(np.ceil(np.log2(len(sound) + len(window))))
    correlation = np.fft.irfft(np.fft.rfft(sound, size) * np.conj(np.fft.rfft(window, size)), size)
    lag = int(np.argmax(correlation[:len(sound)]))
    found = (lag - skip) / rate
    print(f"the recording starts {found:.4f} s into the sound (expected {expected:.4f} s)")
    return 0 if abs(found - expected) <= tolerance else 1


if __name__ == "__main__":
    sys.exit(main())
