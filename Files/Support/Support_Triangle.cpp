/*
 * Solves for the point as vertex 1 plus u times the edge to vertex 3 plus v times the edge to
 * vertex 2, using dot products only.
 */
#include "Files/Support/Support_Triangle.h"

bool PointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3, double y3) {
    const double ax = x3 - x1, ay = y3 - y1;
    const double bx = x2 - x1, by = y2 - y1;
    const double qx = px - x1, qy = py - y1;
    const double aa = ax * ax + ay * ay, ab = ax * bx + ay * by, ap = ax * qx + ay * qy;
    const double bb = bx * bx + by * by, bp = bx * qx + by * qy;
    const double determinant = aa * bb - ab * ab;
    // A triangle without area has no inside; its coordinates would divide by 0.
    if (determinant == 0) return false;
    const double inv = 1 / determinant;
    const double u = (bb * ap - ab * bp) * inv;
    const double v = (aa * bp - ab * ap) * inv;
    // For (0,0), (4,0), (0,4), point (1,1) gives u = v = 0.25.
    return u >= 0 && v >= 0 && u + v < 1;
}
