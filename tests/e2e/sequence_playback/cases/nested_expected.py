#!/usr/bin/env python3
"""Prints nested.expected: what nested.game reads back, worked out alone.
The nested sequence's head equals the outer head (both one frame per game
frame), so the sprite shows frame head mod 4 (red, green, blue, white). Its
pixel (px, py) lands at (40, 30) - 2 (px, py): x 24-39, y 14-29, so (26, 16)
is inside it and (44, 34), where an unturned sprite would be, is black."""

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
print('Sequence "seq_self" nests sequences more than 16 deep (does it contain itself?); '
      "the deeper levels are skipped")
for head in range(1, 7):
    print(f"head {head}")
    print("turned and scaled: %d %d %d" % COLOURS[head % 4])
    print("unturned: 0 0 0")
print("###game_end###0")
print("exit status 0")
