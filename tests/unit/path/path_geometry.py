#!/usr/bin/env python3
"""Expected path geometry for PathGeometryTest.cpp, computed on its own.

Straight paths walk their points (and back to the first when closed); smooth
paths are chains of quadratic Bezier curves between the midpoints of
consecutive sides, split at their middle while a control leg is longer than 4
units, to the given depth. Open smooth paths start and end on their end
points. Positions interpolate linearly by arc length along that list.
Run it to print the table the test holds.
"""
import math

def mid(a, b):
    return tuple((p + q) / 2 for p, q in zip(a, b))

def bezier_points(depth, s, k, e, out):
    if depth == 0:
        return
    m = tuple((sp + 2 * kp + ep) / 4 for sp, kp, ep in zip(s, k, e))
    if (s[0] - k[0]) ** 2 + (s[1] - k[1]) ** 2 > 16:
        bezier_points(depth - 1, s, mid(s, k), m, out)
    out.append(m)
    if (k[0] - e[0]) ** 2 + (k[1] - e[1]) ** 2 > 16:
        bezier_points(depth - 1, m, mid(k, e), e, out)

def walked(points, smooth, closed, precision):
    if not points:
        return []
    if not smooth:
        return points + ([points[0]] if closed else [])
    n = len(points)
    out = [] if closed else [points[0]]
    for i in range(n if closed else n - 2):
        a, k, b = points[i % n], points[(i + 1) % n], points[(i + 2) % n]
        bezier_points(precision, mid(a, k), k, mid(k, b), out)
    if closed:
        out += out[:1]
    else:
        out.append(points[-1])
    return out

def position(pts, t):
    lengths = [0.0]
    for a, b in zip(pts, pts[1:]):
        lengths.append(lengths[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    d = t * lengths[-1]
    for i in range(len(pts) - 1):
        if d < lengths[i + 1] or i == len(pts) - 2:
            f = (d - lengths[i]) / (lengths[i + 1] - lengths[i])
            return tuple(a + (b - a) * f for a, b in zip(pts[i], pts[i + 1])), lengths[-1]

CASES = [
    ("open smooth", [(0, 0, 100), (100, 0, 50), (100, 100, 100), (0, 100, 200)], True, False, 4),
    ("closed smooth", [(0, 0, 100), (120, 10, 80), (150, 90, 120), (60, 140, 100), (-20, 70, 60)], True, True, 3),
    ("closed smooth deep", [(0, 0, 100), (400, 0, 100), (200, 300, 50)], True, True, 8),
    ("open straight", [(10, 20, 100), (110, 20, 50), (110, 220, 150)], False, False, 4),
    ("closed straight", [(0, 0, 100), (50, 0, 100), (50, 50, 100), (0, 50, 100)], False, True, 4),
]
TS = (0.13, 0.37, 0.61, 0.89)

if __name__ == "__main__":
    for name, points, smooth, closed, precision in CASES:
        pts = walked(points, smooth, closed, precision)
        rows = []
        for t in TS:
            (x, y, s), total = position(pts, t)
            rows.append("{%.2f, %.4f, %.4f, %.4f}" % (t, x, y, s))
        print('{"%s", %d, %.4f, {%s}},' % (name, len(pts), total, ", ".join(rows)))
