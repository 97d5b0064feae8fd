#!/usr/bin/env python3
"""Writes the picture the demo's first room should show before anything has
moved: the floor and walls of its tile layer, the door, the standing player
and the display's text, composed from the demo's tiles and sprites (art.py).
The ball pen and the frame-rate digits change from frame to frame: they are
left transparent, which the comparison skips.

usage: expected_room1.py DEMO_SOURCE_DIR OUT.png
"""
import sys

sys.path.insert(0, sys.argv[1])
import art  # noqa: E402

CELL = 32
page = art.paint_page()
tile = {n: page.region(n * CELL, 0, CELL, CELL) for n in (1, 2, 3)}
door = page.region(128, 0, CELL, CELL)
standing = page.region(0, 32, CELL, CELL)
glyph = {}
for index, (char, _) in enumerate(art.GLYPHS):
    gx, gy = art.glyph_origin(index)
    glyph[char] = page.region(gx, art.FONT_Y + gy, art.GLYPH_W, art.GLYPH_H)

# The room: 20 x 15 cells. Walls all round, the pen's wall down column 12,
# a post down column 5 from row 5 to row 9; the door fills the gap in the
# top wall at column 10. The floor is a checkerboard of tiles 1 and 2.
picture = art.Image(640, 480, (0, 0, 0, 255))
for cy in range(15):
    for cx in range(20):
        wall = cy in (0, 14) or cx in (0, 12, 19) or (cx == 5 and 5 <= cy <= 9)
        picture.paste(tile[3] if wall else tile[1 if (cx + cy) % 2 == 0 else 2], cx * CELL, cy * CELL)
picture.paste(door, 10 * CELL, 0)
picture.paste(standing, 96, 224)


def text(x, y, words):
    for char in words:
        picture.paste(glyph[char], x, y)
        x += art.GLYPH_ADVANCE


text(8, 9, "X 96 Y 224")
text(480, 9, "FPS ")
text(8, 457, "ROOM 1")
text(368, 457, "ARROWS MOVE  ESC QUITS")

picture.rect(13 * CELL, CELL, 6 * CELL, 13 * CELL, art.CLEAR)  # the pen, balls flying about
picture.rect(480 + 4 * art.GLYPH_ADVANCE, 9, 640 - 528, art.GLYPH_H, art.CLEAR)  # frame-rate digits

with open(sys.argv[2], "wb") as out:
    out.write(picture.png())
