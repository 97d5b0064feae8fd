#!/usr/bin/env python3
"""Prints clip_masks.expected: what clip_masks.game reads back, worked out
alone. From the element's (10, 10): the outer mask covers x 10-25, y 10-25;
the inner mask x 18-33, y 10-25; the red subject x 10-33, y 10-33. Red shows
only in x 18-25, y 10-25. The plain element covers x 40-47, y 30-37."""

RED, BLACK = (255, 0, 0), (0, 0, 0)
PROBES = [("both masks", 22, 18), ("outer mask only", 14, 18), ("inner mask only", 30, 18),
          ("no mask", 22, 30), ("plain element", 44, 34)]


def colour(x, y):
    if 40 <= x < 48 and 30 <= y < 38:
        return RED
    return RED if 18 <= x < 26 and 10 <= y < 26 else BLACK


for frame in range(1, 4):
    print(f"frame {frame}")
    for label, x, y in PROBES:
        print("%s: %d %d %d" % ((label,) + colour(x, y)))
print("###game_end###0")
print("exit status 0")
