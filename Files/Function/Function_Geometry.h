#pragma once
// Distances, directions, projections, dot products, the angle difference and
// the math epsilon.
struct RValue;
class CInstance;

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_PointDistance);
QX_BUILTIN(F_PointDistance3D);
QX_BUILTIN(F_DotProduct);
QX_BUILTIN(F_DotProduct3D);
QX_BUILTIN(F_DotProductNormalised);
QX_BUILTIN(F_DotProduct3DNormalised);
QX_BUILTIN(F_PointDirection);
QX_BUILTIN(F_LengthdirX);
QX_BUILTIN(F_LengthdirY);
QX_BUILTIN(F_AngleDifference);
QX_BUILTIN(F_MathSetEpsilon);
QX_BUILTIN(F_MathGetEpsilon);
#undef QX_BUILTIN
