#!/usr/bin/env python3
"""The texture page of element_changes.game and the picture its room should
show once the scripts have made their changes, worked out here from the
drawing rules: nearest filtering, integer positions and scales, opaque
colours (a blend colour multiplies each channel), the background tiled from
the layer's offset, text placed without the layer's offset.

usage: element_changes.py page OUT.png       the 16 x 12 texture page
       element_changes.py expected OUT.png   the 48 x 32 window
"""
import struct
import sys
import zlib

CLEAR, WHITE = None, (255, 255, 255)
RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)


def png(width, height, pixel):
    def rgba(colour):
        return b"\0\0\0\0" if colour is CLEAR else bytes(colour) + b"\xff"

    rows = b"".join(b"\0" + b"".join(rgba(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def page(x, y):
    """spr_block (0, 0) 4 x 4: white left half, green right half;
    spr_bg (4, 0) 2 x 2: white top-left texel, blue elsewhere;
    tile stripes (8, 0) 8 x 4: red, green, blue, white, 2 pixels each;
    glyph "A" (1, 6) 4 x 4: white, in a transparent margin (text draws its
    glyphs' quads a little larger than the glyphs). The rest is clear."""
    if y < 4 and x < 4:
        return WHITE if x < 2 else GREEN
    if y < 2 and 4 <= x < 6:
        return WHITE if (x, y) == (4, 0) else BLUE
    if y < 4 and x >= 8:
        return (RED, GREEN, BLUE, WHITE)[(x - 8) // 2]
    if 6 <= y < 10 and 1 <= x < 5:
        return WHITE
    return CLEAR


def blend(colour, bgr):
    """A texel times a blend colour given as the scripts give it (0xBBGGRR)."""
    factors = (bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF)
    return tuple(c * f // 255 for c, f in zip(colour, factors))


def expected():
    picture = {}
    # The background: layer x scrolled to 3 over three frames, the 2 x 2
    # sprite scaled by 2 and tiled both ways, recoloured cyan (0xFFFF00).
    for y in range(32):
        for x in range(48):
            texel = page(4 + ((x - 3) % 4) // 2, (y % 4) // 2)
            picture[x, y] = blend(texel, 0xFFFF00)
    # The sprite element at (20, 2), scaled 2 x 3, recoloured yellow.
    for y in range(12):
        for x in range(8):
            picture[20 + x, 2 + y] = blend(page(x // 2, y // 3), 0x00FFFF)
    # The tile element at (2, 20), scaled 2 across, its region moved to the
    # blue and white stripes (12, 0, 4, 4).
    for y in range(4):
        for x in range(8):
            picture[2 + x, 20 + y] = page(12 + x // 2, y)
    # The text "AA\nA" at (30, 20) aligned right and recoloured red: lines
    # 6 apart, glyphs advancing 5, the short line ending under the long one.
    for gx, gy in ((30, 20), (35, 20), (35, 26)):
        for y in range(4):
            for x in range(4):
                picture[gx + x, gy + y] = blend(page(1 + x, 6 + y), 0x0000FF)
    return lambda x, y: picture[x, y]


if __name__ == "__main__":
    what, out = sys.argv[1], sys.argv[2]
    with open(out, "wb") as f:
        f.write(png(16, 12, page) if what == "page" else png(48, 32, expected()))
