#!/usr/bin/env python3
"""Prints sprite_sequence.expected: what sprite_sequence.game prints, worked
out alone. The head stands at the frame number; the sprite's own sequence
stands at head mod 4 and shows frame head mod 4 (red, green, blue, white).
A forward time reaches a message in the update whose new time lies past
it: the message at 2.5 arrives in the updates that end at heads 3 and 7,
delivered in the step before that frame's drawing."""

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
MESSAGE = 2.5
for head in range(1, 8):
    before, now = (head - 1) % 4, head % 4
    if before < MESSAGE <= now:
        print(f"sprite-hit (sprite event) from 0 at head {head}")
    print("head %d: %d %d %d" % ((head,) + COLOURS[head % 4]))
print("###game_end###0")
print("exit status 0")
