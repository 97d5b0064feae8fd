#!/usr/bin/env python3
"""Prints sampler.expected: what sampler.game reads back, worked out alone.

Colours are 8-bit channels as a surface stores them (a value v in 0..1 is
stored as round(v * 255)). Where a filtered layer drew, the filter stores
the layer's colour times the colour of the sprite its sampler names; the
rest of the layer stays as the room's black. The room gives "Front"
spr_tint; "Second" has the effect's default, spr_grey, in frame 1 and
spr_tint from frame 2 on, after the script set it.
"""

FRONT = (41, 81, 121)
SECOND = (200, 100, 50)
GREY = (192, 160, 96)
TINT = (128, 64, 255)


def stored(v):
    return int(v * 255 + 0.5)


def times(c, t):
    return tuple(stored(a / 255 * b / 255) for a, b in zip(c, t))


lines = []
for frame in (1, 2):
    second_tint = GREY if frame == 1 else TINT
    lines.append(f"frame {frame}")
    for label, c in (("front", times(FRONT, TINT)), ("second", times(SECOND, second_tint)), ("empty", (0, 0, 0))):
        lines.append(f"{label}: {c[0]} {c[1]} {c[2]}")
lines.append("###game_end###0")
lines.append("exit status 0")
print("\n".join(lines))
