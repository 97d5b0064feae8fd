#!/usr/bin/env python3
"""Prints follow.expected: the log of follow.game worked out on its own.

The walker follows a closed smooth path placed relative to where it stands,
with the continue end action. Each step it advances its fraction by the point
speed there / 100 x the path speed / the path length, clamped to 0..1; at 1
the fraction goes back by 1 (a closed path's end is its start, so the origin
stays). Its position is the path point at the fraction, moved so that the
path's start lies on the origin. Arithmetic is rounded to 32-bit floats
after each operation, as the runner stores its values.
"""
import math
import struct

def f(x):
    return struct.unpack("f", struct.pack("f", x))[0]

def mid(a, b):
    return tuple(f(f(p + q) * 0.5) for p, q in zip(a, b))

def bezier(depth, s, k, e, out):
    if depth == 0:
        return
    m = tuple(f(f(f(kc + f(sc + kc)) + ec) * 0.25) for sc, kc, ec in zip(s, k, e))
    if f(f((s[0] - k[0]) ** 2) + f((s[1] - k[1]) ** 2)) > 16:
        bezier(depth - 1, s, mid(s, k), m, out)
    out.append(m)
    if f(f((k[0] - e[0]) ** 2) + f((k[1] - e[1]) ** 2)) > 16:
        bezier(depth - 1, m, mid(k, e), e, out)

POINTS = [(0.0, 0.0, 100.0), (60.0, 0.0, 50.0), (60.0, 60.0, 100.0), (0.0, 60.0, 200.0)]
PRECISION = 3
SPEED = 9.0
START = (100.0, 80.0)
FRAMES = 30

walked = []
n = len(POINTS)
for i in range(n):
    a, k, b = POINTS[i], POINTS[(i + 1) % n], POINTS[(i + 2) % n]
    bezier(PRECISION, mid(a, k), k, mid(k, b), walked)
walked.append(walked[0])
lengths = [0.0]
for p, q in zip(walked, walked[1:]):
    dx, dy = f(q[0] - p[0]), f(q[1] - p[1])
    lengths.append(f(lengths[-1] + f(math.sqrt(f(f(dx * dx) + f(dy * dy))))))
total = lengths[-1]

def at(t):
    t = min(max(t, 0.0), 1.0)
    if t == 0:
        return walked[0]
    if t == 1:
        return walked[-1]
    d = f(t * total)
    i = 0
    while i < len(walked) - 2 and not d < lengths[i + 1]:
        i += 1
    span = f(lengths[i + 1] - lengths[i])
    along = f(d - lengths[i])
    return tuple(f(f(f(f(q - p) * along) / span) + p) for p, q in zip(walked[i], walked[i + 1]))

def number(v):
    return "%d" % v if v == int(v) else ("%.2f" % v)

x0, y0, _ = at(0)
position = 0.0
print("path length %s" % number(round(total, 2)))
for frame in range(1, FRAMES + 1):
    q = at(position)[2]
    position = f(position + f(f(f(q / f(1.0 * 100.0)) * SPEED) / total))
    ended = False
    if position >= 1 or position <= 0:
        position = min(max(position, 0.0), 1.0)
        ended = True
        if position >= 1:
            position = f(position - 1)
    px, py, _ = at(position)
    x = f(f(f(px - x0)) + START[0])
    y = f(f(f(py - y0)) + START[1])
    if ended:
        print("end of path in frame %d" % frame)
    print("frame %d x=%s y=%s position=%s" % (frame, number(x), number(y), number(position)))
