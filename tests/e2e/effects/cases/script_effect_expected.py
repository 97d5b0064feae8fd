#!/usr/bin/env python3
"""Prints script_effect.expected: what script_effect.game reads back, worked
out alone.

The effect's struct is stepped once a frame, before the frame is drawn, and
once only however many layers hold it. Its step gives the layer's
background the colour in g_Colour: the definition's default (255, red)
until the game sets blue (0xFF0000 as the runtime writes colours, blue in
the high byte) after frame 1's drawing, so frame 2 is the first blue one.
The background fills the whole target, so the probe reads that colour.
"""

RED = 255
BLUE = 0xFF0000


def channels(colour):
    return colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF


lines = []
for frame in range(1, 4):
    colour = RED if frame == 1 else BLUE
    r, g, b = channels(colour)
    lines.append(f"frame {frame}: {r} {g} {b}, steps {frame}")
lines.append("###game_end###0")
lines.append("exit status 0")
print("\n".join(lines))
