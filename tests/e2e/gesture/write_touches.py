#!/usr/bin/env python3
"""Writes touches.rec, an input recording of devices 1 and 2 for
gestures.game: a pinch (the two touches move apart along the line between
them, 6 pixels each a frame, then lift) and a rotation (held still for twelve
frames on a circle of radius 50 about (160, 120), then turned 8 degrees a
frame, then lifted). The recorder's stream: a header of little-endian
32-bit words (version 20817, the random generator's seed, index and 16
state words, a reserved 0, the frame count, the flags, 2 = every device)
and a name, then per frame and per device x, y, the last and current
button, five (down, released, pressed) triples and the two wheel flags;
the whole stream zlib-compressed."""
import math
import struct
import sys
import zlib

DEVICES = 10


def device_words(touch, was_down):
    """touch: (x, y) while held, None when not."""
    down = touch is not None
    x, y = touch if down else (0, 0)
    buttons = [int(down), int(was_down and not down), int(down and not was_down)] + [0, 0, 0] * 4
    return [x, y, 1 if down else 0, 1 if down else 0] + buttons + [0, 0]


def main(path):
    frames = []  # each: {device: (x, y)}
    frames += [{}] * 3
    for k in range(7):
        frames.append({1: (100 - 6 * k, 120), 2: (200 + 6 * k, 120)})
    frames += [{}] * 3

    def on_circle(degrees):
        a = math.radians(degrees)
        dx, dy = 50 * math.sin(a), 50 * math.cos(a)
        return {1: (round(160 - dx), round(120 - dy)), 2: (round(160 + dx), round(120 + dy))}

    frames += [on_circle(30)] * 12
    for k in range(1, 7):
        frames.append(on_circle(30 + 8 * k))
    frames += [{}] * 3

    words = [20817, 1, 0] + list(range(1, 17)) + [0, len(frames), 2]
    stream = b"".join(struct.pack("<i", w) for w in words) + b"\x04\x00"
    held = {}
    for frame in frames:
        for device in range(DEVICES):
            touch = frame.get(device)
            stream += b"".join(struct.pack("<i", w) for w in device_words(touch, held.get(device, False)))
            held[device] = touch is not None
    with open(path, "wb") as f:
        f.write(zlib.compress(stream))


if __name__ == "__main__":
    main(sys.argv[1])
