#!/usr/bin/env python3
"""Prints graphic_track.expected: what graphic_track.game reads back,
worked out alone. The head stands at the frame number (one frame per game
frame); the sprite shows frame head mod 4 (red, green, blue, white) with its
top left at the element's (20, 10) plus the position track's value, a
straight line from (0, 0) at frame 0 to (16, 8) at frame 4 and held after
it. Each probe is 3 pixels into the sprite, and 2 pixels left of it."""

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
for head in range(1, 7):
    print(f"head {head}")
    print("inside: %d %d %d" % COLOURS[head % 4])
    print("left: 0 0 0")
print("###game_end###0")
print("exit status 0")
