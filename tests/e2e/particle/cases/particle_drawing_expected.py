#!/usr/bin/env python3
"""The expected output of particle_drawing.game, from the blend formulas.

Colours are 0xBBGGRR words as draw_getpixel gives them. A particle texel
of alpha 1 drawn normally leaves its colour (source x alpha + destination x
(1 - alpha)); drawn additively it adds its colour times its alpha to what is
there (source x alpha + destination x 1), each channel capped at 255. Pixels
no particle covers keep the room's colour. Run it to print the file.
"""


def word(r, g, b):
    return b << 16 | g << 8 | r


def channels(c):
    return c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF


def additive(src, dst, alpha=1.0):
    return word(*(min(255, round(s * alpha + d)) for s, d in zip(channels(src), channels(dst))))


def normal(src, dst, alpha=1.0):
    return word(*(round(s * alpha + d * (1 - alpha)) for s, d in zip(channels(src), channels(dst))))


WHITE, BLACK, GREY = 0xFFFFFF, 0x000000, 0x808080
RED, BLUE, GREEN = word(255, 0, 0), word(0, 0, 255), word(0, 255, 0)

games = [
    ("one white square at (200, 150) on black", [
        ("centre (200, 150)", normal(WHITE, BLACK)),
        ("inside (171, 121)", normal(WHITE, BLACK)),
        ("inside (228, 178)", normal(WHITE, BLACK)),
        ("left of the box (166, 150)", BLACK),
        ("right of the box (233, 150)", BLACK),
        ("above the box (200, 116)", BLACK),
        ("below the box (200, 183)", BLACK),
    ]),
    ("additive over grey and the blend put back", [
        ("additive (100, 150)", additive(0x204060, GREY)),
        ("plain after it (300, 150)", normal(0x000040, GREY)),
        ("grey between (200, 150)", GREY),
        ("rectangle after the system (200, 200)", normal(RED, GREY)),
    ]),
    ("old-to-new and new-to-old by the colour on top", [
        ("old to new (100, 150)", BLUE),
        ("new to old (300, 150)", RED),
    ]),
    ("global space stays put when the system moves", [
        ("local where made (100, 100)", BLACK),
        ("local moved on (250, 100)", WHITE),
        ("global where made (100, 200)", WHITE),
        ("global moved on (250, 200)", BLACK),
    ]),
    ("an embedded pt_shape_star replaces the star", [
        ("centre (200, 150)", GREEN),
        ("near a corner (172, 122)", GREEN),
        ("outside (160, 150)", BLACK),
    ]),
    ("a shape outside the table ends its emitter's drawing", [
        ("before the bad shape (100, 150)", WHITE),
        ("after it (300, 150)", BLACK),
        ("another emitter (200, 250)", WHITE),
    ]),
]

if __name__ == "__main__":
    for name, lines in games:
        print("=== " + name)
        for label, colour in lines:
            print("%s: %d" % (label, colour))
        print("###game_end###0")
        print("exit status 0")
    print("=== a seeded burst replays")
    print("left against right, summed differences: 0")
    print("lit points on the left, up to 10: 10")
    print("###game_end###0")
    print("exit status 0")
