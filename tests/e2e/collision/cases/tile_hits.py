#!/usr/bin/env python3
"""Writes tile_hits.json, the table of tile_hits.game (python3 tile_hits.py >
tile_hits.json): works out each case from the collision rules
for tilemaps and their tile images, written here on their own: tile words
are decoded, the shown tile looked up in the animation table, the tile's
image corners permuted for mirror, flip and rotation, and room samples mapped
into the image. One JSON row a line:
[kind, layer, a, b, c, d, frame, expected], kind 0 point, 1 rectangle,
2 ellipse, 3 line, 4 place_meeting of a 2x2 box probe, 5 of a precise plus
probe; frame -1 runs in the first step only, else when the animated map
shows that frame."""
import json, math

TW = TH = 8
M, F, R = 0x10000000, 0x20000000, 0x40000000


def image(rows):
    return [[ch == '#' for ch in row] for row in rows]


# The tileset image, 16 x 16: image tile 1 (top right) is its top-left
# quadrant plus its top row, tile 2 (bottom left) its bottom-right quadrant,
# tile 3 (bottom right) solid.
PIXEL_ROWS = (['........########'] + ['........####....'] * 3 + ['................'] * 4 +
              ['........########'] * 4 + ['....############'] * 4)
PIXEL = image(PIXEL_ROWS)
FULL = image(['#' * 16] * 16)

SPRITES = {'px': (PIXEL, True), 'box': (FULL, False)}
TILESETS = {
    'ts_px': ('px', [[0], [1], [2], [3]]),
    'ts_box': ('box', [[0], [1], [2], [3]]),
    'ts_anim': ('px', [[0, 0], [1, 3], [2, 0]]),
    'ts_nosprite': (None, [[0], [1], [2], [3]]),
    'ts_nomask': (None, [[0], [1], [2], [3]]),
}
FULLMASK = 0xFFFFFFFF
DEFAULT = 0x7FFFFFFF
# layer: tileset, origin, columns, cells, element mask (the global mask is all ones)
MAPS = {
    'Px': ('ts_px', (16, 16), 8, [1, M | 1, F | 1, M | F | 1, R | 1, R | M | 1, R | F | 1, R | M | F | 1,
                                  0x80000001, 2, 3, 0, 4, 0x7FFFF, 1, 0], DEFAULT),
    'Rot': ('ts_px', (16, 48), 4, [0x80000001, 0xC0000001, 0x90000001, 0xE0000001], FULLMASK),
    'Box': ('ts_box', (16, 64), 5, [1, M | 1, 2, 0, R | 3], DEFAULT),
    'Anim': ('ts_anim', (16, 80), 3, [1, 2, 3], DEFAULT),
    'NoSprite': ('ts_nosprite', (16, 96), 2, [1, 3], DEFAULT),
    'NoMask': ('ts_nomask', (16, 104), 2, [1, 3], DEFAULT),
    'Masked': ('ts_px', (16, 112), 2, [1, 3], 0x7FFFFFFE),
}


class Map:
    def __init__(self, name, frame):
        ts, (self.ox, self.oy), self.cols, self.cells, self.mask = MAPS[name]
        sprite, self.table = TILESETS[ts]
        self.frame = frame
        self.rows = len(self.cells) // self.cols
        self.img, self.perpixel = SPRITES[sprite] if sprite else (None, False)

    def shown(self, c, r):
        word = self.cells[r * self.cols + c] & self.mask & FULLMASK
        t = word & 0x7FFFF
        if t == 0 or t >= len(self.table):  # beyond the tileset: nothing shown
            return 0, word
        return self.table[t][self.frame], word

    def cell(self, c, r):
        left, top = self.ox + c * TW, self.oy + r * TH
        return left, top, left + TW, top + TH

    def corners(self, n, word):
        p = 16 // TW
        x0, y0 = (n % p) * TW, (n // p) * TH
        c = [(x0, y0), (x0 + TW, y0), (x0 + TW, y0 + TH), (x0, y0 + TH)]
        if word & M:
            c = [c[1], c[0], c[3], c[2]]
        if word & F:
            c = [c[3], c[2], c[1], c[0]]
        code = (word >> 30) & 3
        if code == 1:
            c = [c[3], c[0], c[1], c[2]]
        elif code == 2:
            c = [c[2], c[3], c[0], c[1]]
        elif code == 3:
            c = [c[1], c[2], c[3], c[0]]
        return c

    def solid(self, x, y):
        return 0 <= x < 16 and 0 <= y < 16 and self.img[y][x]

    def span(self, lo, hi, origin, size, count):
        a, b = math.floor((lo - origin) / size), math.floor((hi - origin) / size)
        if b < 0 or a >= count or a > b:
            return []
        return range(max(a, 0), min(b, count - 1) + 1)

    def tiles(self, minx, miny, maxx, maxy):
        if self.img is None:
            return
        for c in self.span(minx, maxx, self.ox, TW, self.cols):
            for r in self.span(miny, maxy, self.oy, TH, self.rows):
                n, word = self.shown(c, r)
                if n:
                    yield self.cell(c, r), n, word


def source(cell, q, sx, sy):
    L, T, Rr, B = cell
    u, v = (sx - L) / (Rr - L), (sy - T) / (B - T)
    return (q[0][0] + (q[1][0] - q[0][0]) * u + (q[3][0] - q[0][0]) * v,
            q[0][1] + (q[1][1] - q[0][1]) * u + (q[3][1] - q[0][1]) * v)


def bounds(q):
    xs, ys = [q[i][0] for i in range(3)], [q[i][1] for i in range(3)]
    return min(xs), min(ys), max(xs), max(ys)


def centres(lo, hi):
    c = math.floor(lo) + 0.5
    while c < math.ceil(hi):
        yield c
        c += 1


def inside_source(m, cell, q, sx, sy):
    x, y = source(cell, q, sx, sy)
    x0, y0, x1, y1 = bounds(q)
    return x0 <= x < x1 and y0 <= y < y1 and m.solid(int(x), int(y))


def overlaps(cell, minx, miny, maxx, maxy):
    L, T, Rr, B = cell
    return L <= maxx and Rr > minx and T <= maxy and B > miny


def point(m, x, y):
    if m.img is None:
        return False
    cs, rs = m.span(x, x, m.ox, TW, m.cols), m.span(y, y, m.oy, TH, m.rows)
    if not cs or not rs:
        return False
    n, word = m.shown(cs[0], rs[0])
    if not n:
        return False
    if not m.perpixel:
        return True
    cell = m.cell(cs[0], rs[0])
    q = m.corners(n, word)
    fx, fy = (x - cell[0]) / TW, (y - cell[1]) / TH
    ix = q[0][0] + fx * (q[1][0] - q[0][0]) + fy * (q[3][0] - q[0][0])
    iy = q[0][1] + fx * (q[1][1] - q[0][1]) + fy * (q[3][1] - q[0][1])
    x0, y0, _, _ = bounds(q)
    px = min(max(math.floor(ix), x0), x0 + TW - 1)
    py = min(max(math.floor(iy), y0), y0 + TH - 1)
    return m.solid(px, py)


def rect(m, x1, y1, x2, y2):
    minx, miny, maxx, maxy = min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)
    for cell, n, word in m.tiles(minx, miny, maxx, maxy):
        if not m.perpixel:
            return True
        if not overlaps(cell, minx, miny, maxx, maxy):
            continue
        q = m.corners(n, word)
        L, T, Rr, B = cell
        for cx in centres(max(minx, L), min(maxx, Rr)):
            for cy in centres(max(miny, T), min(maxy, B)):
                if inside_source(m, cell, q, cx, cy):
                    return True
    return False


def in_ellipse(x, y, x1, y1, x2, y2):
    cx, cy, rx, ry = (x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2, (y2 - y1) / 2
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ellipse(m, x1, y1, x2, y2):
    minx, miny, maxx, maxy = min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)
    for cell, n, word in m.tiles(minx, miny, maxx, maxy):
        L, T, Rr, B = cell
        if not m.perpixel:
            # Whole cells: an integer point of the cell's overlap with the
            # ellipse's box lies in the ellipse, and so does the cell's point
            # nearest the centre (cases are kept only where the two agree).
            a = any(in_ellipse(x, y, minx, miny, maxx, maxy)
                    for x in range(math.floor(max(minx, L)), math.ceil(min(maxx, Rr)) + 1)
                    for y in range(math.floor(max(miny, T)), math.ceil(min(maxy, B)) + 1))
            nx, ny = min(max((minx + maxx) / 2, L), Rr), min(max((miny + maxy) / 2, T), B)
            b = in_ellipse(nx, ny, minx, miny, maxx, maxy)
            assert a == b, ('box ellipse rules disagree', x1, y1, x2, y2)
            if a:
                return True
            continue
        if not overlaps(cell, minx, miny, maxx, maxy):
            continue
        q = m.corners(n, word)
        for sx in centres(max(minx, L), min(maxx, Rr)):
            for sy in centres(max(miny, T), min(maxy, B)):
                if in_ellipse(sx, sy, minx, miny, maxx, maxy) and inside_source(m, cell, q, sx, sy):
                    return True
    return False


def line_source(m, cell, q, sx, sy):
    x, y = source(cell, q, sx, sy)
    x0, y0, x1, y1 = bounds(q)
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    ix, iy = int(x), int(y)
    if ix == int(x1):
        ix = int(x1) - 1
    if iy == int(y1):
        iy = int(y1) - 1
    return m.solid(ix, iy)


def walk(cell, x1, y1, x2, y2, hit):
    L, T, Rr, B = cell
    if abs(int(x2 - x1)) < abs(int(y2 - y1)):
        xl, yl, xh, yh = (x1, y1, x2, y2) if y1 <= y2 else (x2, y2, x1, y1)
        y = max(T, yl)
        while y <= min(B, yh):
            if hit(xl + (y - yl) * (xh - xl) / (yh - yl), y):
                return True
            y += 1
        return False
    for x in range(int(max(L, x1)), int(min(Rr, x2)) + 1):
        y = y1 + (x - x1) * (y2 - y1) / (x2 - x1) if x2 != x1 else y1
        if hit(x, y):
            return True
    return False


def segment_meets(cell, x1, y1, x2, y2):
    # The segment meets the closed cell: sampled finely, for the box rule.
    L, T, Rr, B = cell
    steps = 4000
    return any(L <= x1 + (x2 - x1) * i / steps <= Rr and T <= y1 + (y2 - y1) * i / steps <= B
               for i in range(steps + 1))


def line(m, x1, y1, x2, y2):
    minx, miny, maxx, maxy = min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)
    if x2 < x1:
        x1, y1, x2, y2 = x2, y2, x1, y1
    for cell, n, word in m.tiles(minx, miny, maxx, maxy):
        if not m.perpixel:
            if segment_meets(cell, x1, y1, x2, y2):
                return True
            continue
        if not overlaps(cell, minx, miny, maxx, maxy):
            continue
        q = m.corners(n, word)
        if x1 == x2 and y1 == y2:
            if line_source(m, cell, q, x1, y1):
                return True
            continue
        if walk(cell, x1, y1, x2, y2, lambda sx, sy: line_source(m, cell, q, sx, sy)):
            return True
    return False


# Probes: (mask rows, origin, precise)
PROBES = {4: (image(['##', '##']), (0, 0), False), 5: (image(['.#.', '###', '.#.']), (1, 1), True)}


def place(m, kind, x, y):
    own, (xo, yo), precise = PROBES[kind]
    w, h = len(own[0]), len(own)
    box = (x - xo, y - yo, x - xo + w, y - yo + h)
    sampled = precise or m.perpixel
    for cell, n, word in m.tiles(*box):
        L, T, Rr, B = cell
        if not sampled:
            if (math.floor(max(box[0], L) + 0.49999) != math.floor(min(box[2], Rr) + 0.5) and
                    math.floor(max(box[1], T) + 0.49999) != math.floor(min(box[3], B) + 0.5)):
                return True
            continue
        q = m.corners(n, word)
        for cx in centres(max(box[0], L), min(box[2], Rr)):
            for cy in centres(max(box[1], T), min(box[3], B)):
                mx, my = cx - x + xo, cy - y + yo
                if not (0 <= mx < w and 0 <= my < h and own[int(my)][int(mx)]):
                    continue
                if inside_source(m, cell, q, cx, cy):
                    return True
    return False


def expect(kind, layer, a, b, c, d, frame):
    m = Map(layer, max(frame, 0))
    if kind == 0:
        return point(m, a, b)
    if kind == 1:
        return rect(m, a, b, c, d)
    if kind == 2:
        return ellipse(m, a, b, c, d)
    if kind == 3:
        return line(m, a, b, c, d)
    return place(m, kind, a, b)


cases = []


def add(kind, layer, a, b, c=0, d=0, frame=-1):
    cases.append([kind, layer, a, b, c, d, frame, 1 if expect(kind, layer, a, b, c, d, frame) else 0])


def sweep(layer, columns, row=0, frame=-1):
    """Every probe shape at the same places of each cell."""
    _, (ox, oy), _, _, _ = MAPS[layer]
    for col in columns:
        L, T = ox + col * TW, oy + row * TH
        for fx, fy in [(1.5, 1.5), (6.5, 0.5), (6.5, 2.5), (1.5, 6.5), (6.5, 6.5), (0.5, 5.5)]:
            add(0, layer, L + fx, T + fy, frame=frame)
        for x1, y1, x2, y2 in [(1, 1, 3, 3), (5, 0, 8, 1), (5, 2, 8, 4), (0, 5, 3, 8), (5, 5, 8, 8)]:
            add(1, layer, L + x1, T + y1, L + x2, T + y2, frame)
        for x1, y1, x2, y2 in [(0, 0, 4, 4), (4, 4, 8, 8), (4, 0, 8, 4)]:
            add(2, layer, L + x1, T + y1, L + x2, T + y2, frame)
        for x1, y1, x2, y2 in [(0, 0.5, 8, 0.5), (0, 6.5, 8, 6.5), (1.5, 0, 1.5, 8), (6.5, 0, 6.5, 8),
                               (8, 8, 0, 0)]:
            add(3, layer, L + x1, T + y1, L + x2, T + y2, frame)
        for px, py in [(1, 1), (6, 0), (6, 2), (0, 6), (6, 6)]:
            add(4, layer, L + px, T + py, frame=frame)
        for px, py in [(2, 2), (7, 1), (7, 3), (1, 7), (7, 7)]:
            add(5, layer, L + px, T + py, frame=frame)


sweep('Px', range(8))
sweep('Px', range(8), row=1)
sweep('Rot', range(4))
sweep('Box', range(5))
sweep('Anim', range(3), frame=0)
sweep('Anim', range(3), frame=1)
sweep('NoSprite', range(2))
sweep('NoMask', range(2))
sweep('Masked', range(2))
# Edges: one pixel left of the first column, the map's far edges, a
# rectangle that only touches a cell, shapes spanning several cells.
add(0, 'Px', 15.5, 16.5)
add(0, 'Px', 15, 16.5)
add(0, 'Px', 16, 16)
add(0, 'Px', 80, 20)
add(0, 'Px', 20, 32)
add(1, 'Px', 8, 17, 16, 20)
add(1, 'Px', 8, 17, 16.5, 20)
add(1, 'Px', 20, 24, 30, 24)
add(1, 'Px', 24, 16, 24, 30)
add(1, 'Px', 19, 30, 90, 40)
add(1, 'Box', 24, 66, 21, 70)
add(3, 'Px', 0, 16.5, 100, 16.5)
add(3, 'Px', 100, 30.5, 0, 30.5)
add(3, 'Rot', 16.5, 55.5, 48, 55.5)
add(2, 'Px', 10, 10, 90, 40)
add(4, 'Px', 14, 15)
add(4, 'Px', 14, 14)

if __name__ == '__main__':
    import sys
    for case in cases:
        print(json.dumps(case, separators=(',', ':')))
    sys.stderr.write('%d cases, %d hits\n' % (len(cases), sum(c[7] for c in cases)))
