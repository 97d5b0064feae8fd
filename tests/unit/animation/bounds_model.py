#!/usr/bin/python3
"""Polygon tests by shapely for the skeleton bounds tests.

Reads lines from stdin: "poly x0 y0 x1 y1 ...", then "point X Y" or
"line X1 Y1 X2 Y2" or "rect X1 Y1 X2 Y2" queries, printing 1 or 0 each, or
"area I J", printing the area the polygons I and J (0-based) share.
A point is inside when the polygon's interior holds it; a line piece hits
when it meets an edge; a rectangle when its diagonal or an edge meets one
(no containment, as the runner's test has none).
"""
import sys

from shapely.geometry import LineString, Point, Polygon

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
    elif kind == 'area':
        print('%.9g' % polygons[int(v[0])].intersection(polygons[int(v[1])]).area)
    elif kind == 'rect':
        x1, y1, x2, y2 = v
        pieces = [((x1, y1), (x2, y2)), ((x1, y1), (x2, y1)), ((x2, y1), (x2, y2)), ((x2, y2), (x1, y2)),
                  ((x1, y2), (x1, y1))]
        print(int(any(p.exterior.intersects(LineString(s)) for p in polygons for s in pieces)))
