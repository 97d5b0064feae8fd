#!/usr/bin/python3
"""What a recording of the runner's output holds, measured with numpy.

  heard.py tone FILE HZ AMPLITUDE SECONDS
      one tone of HZ, heard for SECONDS, each channel 3.01 dB below
      AMPLITUDE (a plain voice shares itself between the two channels),
      the time without the gaps a late device plays into it and the level
      and frequency as medians over short windows, so that a gap does not
      count
  heard.py demo FILE BUMPS
      the demo's music (above 400 Hz) in every quarter second from its
      start to the end of the recording, and exactly BUMPS onsets of the
      bump (below 150 Hz)
Prints what it measured; the exit status is 0 when it matches.
"""

import sys

import numpy as np
import soundfile


def band(samples, rate, low, high):
    """The samples with every frequency outside [low, high) removed."""
    spectrum = np.fft.rfft(samples)
    hz = np.fft.rfftfreq(len(samples), 1 / rate)
    spectrum[(hz < low) | (hz >= high)] = 0
    return np.fft.irfft(spectrum, len(samples))


def windows_rms(samples, size):
    count = len(samples) // size
    return np.sqrt(np.mean(samples[:count * size].reshape(count, size) ** 2, axis=1))


def peak_hz(samples, rate):
    spectrum = np.abs(np.fft.rfft(samples * np.hanning(len(samples))))
    k = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-30)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / len(samples)


def gaps(loud, rate):
    """The silences inside a sound, in seconds: the runs between loud samples
    longer than a millisecond (a tone crosses zero far quicker)."""
    between = np.diff(loud) - 1
    return float(np.sum(between[between >= rate // 1000])) / rate


def tone(data, rate, hz, amplitude, seconds):
    """The time the tone is heard leaves out the silences inside it, and
    frequency and level are the medians over 50 ms windows of the tone's
    middle half: a device fed late by a starved thread plays a gap into the
    tone (the rest of it comes later), which is the machine's load, not the
    sound."""
    loud = np.flatnonzero(np.abs(data[:, 0]) > amplitude * 0.02)
    if len(loud) == 0:
        print("silence")
        return False
    start, end = loud[0], loud[-1]
    silent = gaps(loud, rate)
    heard = (end - start) / rate - silent
    middle = data[start + (end - start) // 4:end - (end - start) // 4]
    size = rate // 20
    ok = abs(heard - seconds) < 0.05
    print(f"heard for {heard:.3f} s ({silent:.3f} s of gaps left out)")
    for channel in range(2):
        windows = [middle[i:i + size, channel] for i in range(0, len(middle) - size + 1, size)]
        found = float(np.median([peak_hz(w, rate) for w in windows]))
        level = float(np.median([20 * np.log10(np.sqrt(2 * np.mean(w ** 2)) / amplitude) for w in windows]))
        print(f"channel {channel}: {found:.2f} Hz, {level:.2f} dB")
        ok = ok and abs(found - hz) < 1 and abs(level + 3.01) < 0.1
    return ok


def demo(data, rate, bumps):
    mono = data.mean(axis=1)
    quarter = rate // 4
    music = windows_rms(band(mono, rate, 400, 4000), quarter)
    playing = np.flatnonzero(music > 0.01)
    if len(playing) == 0:
        print("no music")
        return False
    gaps = int(np.sum(music[playing[0]:] <= 0.01))
    print(f"music from {playing[0] / 4:.2f} s, {gaps} silent quarter seconds after")
    low = np.abs(band(mono, rate, 20, 150))
    envelope = windows_rms(low, rate // 100)
    loud = envelope > 0.02
    # The recording's first samples are the runner's first: a bump the
    # player made before the output began sounds from the first window on,
    # and that is its onset.
    starts = np.flatnonzero(loud & ~np.concatenate(([False], loud[:-1])))
    ends = np.flatnonzero(loud & ~np.concatenate((loud[1:], [False])))
    # A bump sounds for a tenth of a second: a rise that is loud for less
    # than 30 ms is no bump but the recording's edge, where the game's end
    # cuts the music off (its last window alone can pass the threshold).
    onsets = [s for s, e in zip(starts, ends) if e - s + 1 >= 3]
    # One bump is one onset: rises closer than 0.2 s belong to it.
    kept = [t for i, t in enumerate(onsets) if i == 0 or t - onsets[i - 1] > 20]
    print(f"bump onsets at {[round(t / 100, 2) for t in kept]}")
    return gaps == 0 and len(kept) == bumps


def main():
    what, path = sys.argv[1], sys.argv[2]
    data, rate = soundfile.read(path, dtype="float64", always_2d=True)
    if what == "tone":
        ok = tone(data, rate, float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
    else:
        ok = demo(data, rate, int(sys.argv[3]))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
