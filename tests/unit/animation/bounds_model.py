#!/usr/bin/python3
"""Polygon tests by shapely for the skeleton bounds tests.

Reads lines from stdin: "poly x0 y0 x1 y1 ...", then "point X Y" or
"line X1 Y1 X2 Y2" or "rect X1 Y1 X2 Y2" queries, printing 1 or 0 each, or
"area I J", printing the area the polygons I and J (0-based) share.
Pixel-scanned shapes, "disc CX CY R" and "ellipse L T R B" (the ellipse
inscribed in the box), print 1 when they share at least 6 square units with
a polygon, 0 when every polygon lies more than 1.5 units away, and -1 when
the answer rests on single pixels at an edge (a case the test must avoid).
"edges x0 y0 ..." prints 1 when that polygon's outline meets a polygon's
outline, and "within x0 y0 ..." 1 when a polygon holds it wholly.
"pixels X1 Y1 X2 Y2" prints 1 when a polygon's interior holds a whole-number
point of that box, 0 when none lies inside or on an outline, and -1 when one
lies on an outline (a case the test must avoid).
A point is inside when the polygon's interior holds it; a line piece hits
when it meets an edge; a rectangle when its diagonal or an edge meets one
(no containment, as the runner's test has none).
"""
import sys

from shapely import affinity
from shapely.geometry import LineString, Point, Polygon


def scanned(shape):
    if any(p.intersection(shape).area >= 6 for p in polygons):
        return 1
    if all(p.distance(shape) > 1.5 for p in polygons):
        return 0
    return -1


polygons = []
for raw in sys.stdin:
    words = raw.split()
    if not words:
        continue
    kind, v = words[0], [float(w) for w in words[1:]]
    if kind == 'poly':
        polygons.append(Polygon(list(zip(v[0::2], v[1::2]))))
    elif kind == 'point':
        print(int(any(p.contains(Point(v[0], v[1])) for p in polygons)))
    elif kind == 'line':
        seg = LineString([(v[0], v[1]), (v[2], v[3])])
        print(int(any(p.exterior.intersects(seg) for p in polygons)))
    elif kind == 'disc':
        print(scanned(Point(v[0], v[1]).buffer(v[2], 256)))
    elif kind == 'ellipse':
        l, t, r, b = v
        circle = Point(0, 0).buffer(1, 256)
        print(scanned(affinity.translate(affinity.scale(circle, (r - l) / 2, (b - t) / 2, origin=(0, 0)),
                                         (l + r) / 2, (t + b) / 2)))
    elif kind == 'edges':
        other = Polygon(list(zip(v[0::2], v[1::2])))
        print(int(any(p.exterior.intersects(other.exterior) for p in polygons)))
    elif kind == 'within':
        other = Polygon(list(zip(v[0::2], v[1::2])))
        print(int(any(p.contains(other) for p in polygons)))
    elif kind == 'pixels':
        points = [Point(x, y) for x in range(int(v[0]), int(v[2]) + 1) for y in range(int(v[1]), int(v[3]) + 1)]
        if any(p.contains(q) for p in polygons for q in points):
            print(1)
        else:
            print(-1 if any(p.exterior.distance(q) < 1e-6 for p in polygons for q in points) else 0)
    elif kind == 'area':
        print('%.9g' % polygons[int(v[0])].intersection(polygons[int(v[1])]).area)
    elif kind == 'rect':
        x1, y1, x2, y2 = v
        pieces = [((x1, y1), (x2, y2)), ((x1, y1), (x2, y1)), ((x2, y1), (x2, y2)), ((x2, y2), (x1, y2)),
                  ((x1, y2), (x1, y1))]
        print(int(any(p.exterior.intersects(LineString(s)) for p in polygons for s in pieces)))
