#!/usr/bin/env python3
"""The demo's texture page, painted in code so that it needs no image editor.

Run as `art.py PAGE.png` to write the page. The end-to-end test imports this
module too: it composes the picture it expects of the first room from the
same tiles and sprites, placed by its own account of the room.

The page is 256 x 128 pixels, every region at the place demo.game names:

    (0, 0)    tileset: four 32 x 32 tiles in a row (0 empty, 1 and 2 floor, 3 wall)
    (128, 0)  door, 32 x 32
    (160, 0)  ball, 16 x 16
    (192, 0)  floor of the second room, 32 x 32
    (0, 32)   player: four 32 x 32 frames of a walk
    (0, 64)   font: 10 x 14 glyphs (5 x 7 pixels drawn twice as large) in
              12 x 16 cells, 16 to a row. The runner draws a glyph with one
              pixel more all round, so each glyph keeps a clear border.
"""
import struct
import sys
import zlib

WIDTH, HEIGHT = 256, 128
CLEAR = (0, 0, 0, 0)

FLOOR_A = (58, 92, 64, 255)
FLOOR_B = (66, 102, 72, 255)
SPECK = (48, 78, 54, 255)
STONE = (96, 96, 108, 255)
MORTAR = (60, 60, 70, 255)
DOOR_WOOD = (140, 84, 40, 255)
DOOR_FRAME = (80, 48, 24, 255)
KNOB = (240, 208, 64, 255)
BALL = (220, 48, 48, 255)
SHINE = (255, 176, 176, 255)
HALL = (70, 60, 96, 255)
HALL_LINE = (58, 50, 80, 255)
BODY = (250, 200, 40, 255)
EYE = (20, 20, 20, 255)
FEET = (120, 70, 30, 255)
WHITE = (255, 255, 255, 255)

# Character, then its 7 rows of 5 pixels. The font holds only what the demo
# writes; the builder wants the glyphs in character order.
GLYPHS = [
    (" ", ["     "] * 7),
    ("0", [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "]),
    ("1", ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "]),
    ("2", [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"]),
    ("3", ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "]),
    ("4", ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "]),
    ("5", ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "]),
    ("6", ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "]),
    ("7", ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "]),
    ("8", [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "]),
    ("9", [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "]),
    ("A", [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"]),
    ("C", [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "]),
    ("E", ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"]),
    ("F", ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "]),
    ("I", [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "]),
    ("M", ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"]),
    ("O", [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "]),
    ("P", ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "]),
    ("Q", [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"]),
    ("R", ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"]),
    ("S", [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "]),
    ("T", ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "]),
    ("U", ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "]),
    ("V", ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "]),
    ("W", ["#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"]),
    ("X", ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"]),
    ("Y", ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "]),
]
GLYPH_W, GLYPH_H, GLYPH_ADVANCE = 10, 14, 12
FONT_Y, FONT_CELL_W, FONT_CELL_H = 64, 12, 16


def glyph_origin(index):
    """Top-left corner of glyph number index, relative to the font's region
    (its top-left corner is (0, FONT_Y) on the page)."""
    return (index % 16) * FONT_CELL_W + 1, (index // 16) * FONT_CELL_H + 1


class Image:
    def __init__(self, width, height, fill=CLEAR):
        self.width, self.height = width, height
        self.pixels = [fill] * (width * height)

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def rect(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, colour)

    def disc(self, cx, cy, r, colour):
        """A filled circle around the pixel centre (cx, cy)."""
        for yy in range(int(cy - r) - 1, int(cy + r) + 2):
            for xx in range(int(cx - r) - 1, int(cx + r) + 2):
                if (xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2 <= r * r:
                    self.put(xx, yy, colour)

    def region(self, x, y, w, h):
        part = Image(w, h)
        for yy in range(h):
            for xx in range(w):
                part.put(xx, yy, self.get(x + xx, y + yy))
        return part

    def paste(self, part, x, y):
        """Draws part at (x, y); its clear pixels leave what is below."""
        for yy in range(part.height):
            for xx in range(part.width):
                colour = part.get(xx, yy)
                if colour[3]:
                    self.put(x + xx, y + yy, colour)

    def png(self):
        rows = b"".join(b"\0" + bytes(c for p in self.pixels[y * self.width:(y + 1) * self.width] for c in p)
                        for y in range(self.height))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                + chunk(b"IEND", b""))


def paint_floor(page, x0, base, speck):
    page.rect(x0, 0, 32, 32, base)
    for sx, sy in ((5, 7), (21, 3), (13, 18), (27, 25), (8, 27)):
        page.rect(x0 + sx, sy, 2, 2, speck)


def paint_wall(page, x0):
    page.rect(x0, 0, 32, 32, STONE)
    for row in range(4):  # four courses of bricks, every other one shifted by half a brick
        y = row * 8
        page.rect(x0, y + 7, 32, 1, MORTAR)
        shift = 0 if row % 2 == 0 else 8
        for joint in (shift, shift + 16):
            page.rect(x0 + joint, y, 1, 7, MORTAR)


def paint_door(page, x0):
    page.rect(x0, 0, 32, 32, DOOR_FRAME)
    page.rect(x0 + 4, 4, 24, 28, DOOR_WOOD)
    page.rect(x0 + 15, 4, 2, 28, DOOR_FRAME)
    page.rect(x0 + 22, 17, 3, 3, KNOB)


def paint_ball(page, x0):
    page.disc(x0 + 8, 8, 7.5, BALL)
    page.rect(x0 + 4, 4, 3, 3, SHINE)


def paint_hall(page, x0):
    page.rect(x0, 0, 32, 32, HALL)
    page.rect(x0, 31, 32, 1, HALL_LINE)
    page.rect(x0 + 31, 0, 1, 32, HALL_LINE)


# The walk: feet apart by frame, the body bobbing one pixel on the steps.
FEET_BY_FRAME = [((9, 0), (19, 0)), ((6, -1), (21, 0)), ((9, 0), (19, 0)), ((11, 0), (17, -1))]
BOB_BY_FRAME = [0, 1, 0, 1]


def paint_player(page, frame):
    x0, y0 = frame * 32, 32
    bob = BOB_BY_FRAME[frame]
    for fx, lift in FEET_BY_FRAME[frame]:
        page.rect(x0 + fx, y0 + 27 + lift, 5, 4, FEET)
    page.disc(x0 + 16, y0 + 15 + bob, 12, BODY)
    page.rect(x0 + 11, y0 + 10 + bob, 3, 5, EYE)
    page.rect(x0 + 19, y0 + 10 + bob, 3, 5, EYE)


def paint_glyphs(page):
    for index, (_, rows) in enumerate(GLYPHS):
        gx, gy = glyph_origin(index)
        gy += FONT_Y
        for row, bits in enumerate(rows):
            for column, bit in enumerate(bits):
                if bit == "#":
                    page.rect(gx + column * 2, gy + row * 2, 2, 2, WHITE)


def paint_page():
    page = Image(WIDTH, HEIGHT)
    paint_floor(page, 32, FLOOR_A, SPECK)
    paint_floor(page, 64, FLOOR_B, SPECK)
    paint_wall(page, 96)
    paint_door(page, 128)
    paint_ball(page, 160)
    paint_hall(page, 192)
    for frame in range(4):
        paint_player(page, frame)
    paint_glyphs(page)
    return page


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: art.py PAGE.png")
    with open(sys.argv[1], "wb") as out:
        out.write(paint_page().png())
