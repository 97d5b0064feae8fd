#!/usr/bin/env python3
"""Prints filters.expected: what filters.game reads back, worked out alone.

Colours are 8-bit channels as a surface stores them (a value v in 0..1 is
stored as round(v * 255)). The single-layer inversion stores 1 - c where its
layer drew (alpha 1) and leaves the rest; the whole-target filter stores
c * scale for every pixel drawn before its layer. A filter switched off by a
script stops drawing from the next frame's step on. The pooled temporary
surface, last released in frame 2's drawing, survives the step passes of
frames 3 and 4 and is freed by that of frame 5.
"""

BACK = (200, 100, 50)
FRONT = (41, 81, 121)
OVER = (60, 70, 80)
EMPTY = (0, 0, 0)
SCALE = 0.5


def stored(v):
    return int(v * 255 + 0.5)


def invert(c):
    return tuple(stored(1 - x / 255) for x in c)


def scale(c):
    return tuple(stored(x / 255 * SCALE) for x in c)


lines = []
for frame in range(1, 6):
    top = frame == 1
    front_on = frame <= 2
    back, front, empty = BACK, invert(FRONT) if front_on else FRONT, EMPTY
    if top:
        back, front, empty = scale(back), scale(front), scale(empty)
    lines.append(f"frame {frame}")
    for label, c in (("back", back), ("front", front), ("empty", empty), ("over", OVER)):
        lines.append(f"{label}: {c[0]} {c[1]} {c[2]}")
    if frame == 1:
        lines.append("Top enabled at once: 0")
    lines.append(f"temporary surface exists: {1 if frame < 5 else 0}")
lines.append("surfaces made since frame 1: 1")
lines.append("###game_end###0")
lines.append("exit status 0")
print("\n".join(lines))
