#pragma once
// Whether a point lies in a rectangle, triangle or circle (1 or 0), and how
// a rectangle lies against a rectangle, triangle or circle: 0 apart, 1
// wholly inside, 2 overlapping or touching.
struct RValue;
class CInstance;

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_PointInRectangle);
QX_BUILTIN(F_PointInTriangle);
QX_BUILTIN(F_PointInCircle);
QX_BUILTIN(F_RectangleInRectangle);
QX_BUILTIN(F_RectangleInTriangle);
QX_BUILTIN(F_RectangleInCircle);
#undef QX_BUILTIN
