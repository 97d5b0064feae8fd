#!/usr/bin/env python3
"""An independent replica of a particle group's grid fill. The shape's own
box is walked on a grid of stride 0.75 x diameter from floor(lower / stride)
x stride, rows outer and columns inner; points inside the shape are kept,
then turned by the group's angle (the script's degrees, sign reversed) and
moved to its position. Prints, per case, the count and the first and last
particle in pixels, as PhysicsParticlesTest expects them."""
import math

SCALE = 0.1


def fill(shape, size, x, y, angle_deg, radius_px):
    stride = 0.75 * 2 * radius_px * SCALE
    if shape == "box":
        hw, hh = size[0] * SCALE, size[1] * SCALE
        lower, upper = (-hw, -hh), (hw, hh)
        inside = lambda px, py: -hw <= px <= hw and -hh <= py <= hh
    else:
        r = abs(size[0]) * SCALE
        lower, upper = (-r, -r), (r, r)
        inside = lambda px, py: px * px + py * py <= r * r
    a = -angle_deg * math.pi / 180
    c, s = math.cos(a), math.sin(a)
    points = []
    row = math.floor(lower[1] / stride)
    while row * stride < upper[1]:
        column = math.floor(lower[0] / stride)
        while column * stride < upper[0]:
            px, py = column * stride, row * stride
            if inside(px, py):
                wx = c * px - s * py + x * SCALE
                wy = s * px + c * py + y * SCALE
                points.append((wx / SCALE, wy / SCALE))
            column += 1
        row += 1
    return points


CASES = [
    ("box", (20, 10), 100, 50, 0, 5),
    ("box", (20, 10), 100, 50, 30, 5),
    ("box", (34, 7), -40, 10, 0, 2),
    ("circle", (12,), 0, 0, 0, 5),
    ("circle", (-25,), 200, 100, 0, 3),
]

if __name__ == "__main__":
    for case in CASES:
        p = fill(*case)
        print(case, len(p), "first (%.4f, %.4f)" % p[0], "last (%.4f, %.4f)" % p[-1])
