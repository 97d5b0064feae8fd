#pragma once
// Whether a point lies in a triangle, by its barycentric coordinates from
// the first vertex: the two edges from vertex 1 count as inside, the edge
// between vertices 2 and 3 does not, and a triangle without area holds no
// point. Shared by the scripts' shape tests and the sprites' vector shapes.

bool PointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3);
