#pragma once
// Where a view looks in the room, for the boundary events: the camera's view
// quadrilateral (a rotated or sheared camera sees no axis-aligned rectangle)
// and the axis-aligned box around it, and the two questions the events ask
// of an instance's box (a point is a box with no extent).
//
// Every comparison is false for NaN, so a NaN matrix or box gives a definite
// answer (outside, not crossing) instead of anything undefined.
#include "Files/Graphics/Matrix44.h"

struct ViewBounds {
    // left, top, right, bottom, each truncated towards zero.
    float box[4] = {0, 0, 0, 0};
    // Corners in order around the quadrilateral, and its winding (+1, -1, or
    // 0 for a quadrilateral with no area, which has no inside).
    double corner[4][2] = {};
    double winding = 0;
    bool quadTest = false;
};

// A view without a camera: the empty box at (0, 0), no quadrilateral test.
ViewBounds ViewBounds_None();
// The image of the square (-1, -1)..(1, 1) under the x and y rows and the
// translation of a camera's inverse view-projection matrix.
ViewBounds ViewBounds_FromInverseViewProjection(const Matrix44& inverse);

// True when the box (left, top, right, bottom) is outside the view: wholly
// beyond the view box, or, with the quadrilateral test, wholly beyond one of
// its edges (a corner on an edge's line is not inside it).
bool ViewBounds_Outside(const ViewBounds& view, const float box[4]);
// True when the box crosses the view's border: it touches the view, and
// some corner lies outside it.
bool ViewBounds_Crosses(const ViewBounds& view, const float box[4]);
