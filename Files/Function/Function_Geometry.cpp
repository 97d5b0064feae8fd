// Planar and spatial geometry of the scripts. Most of these compute in single
// precision, as games have always seen them: their results carry float
// rounding (point_distance(0, 0, 0.1, 0) is 0.1f widened).
#include "Files/Function/Function_Geometry.h"

#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/VM_Compare.h"

namespace {
constexpr float PI_F = 3.1415927f;

// A value within 0.0001 of its integer part (toward 0) becomes that integer,
// so lengthdir of a right angle gives exact zeros and whole lengths.
float SnapToInteger(float v) {
    float whole = std::trunc(v);
    return std::fabs(v - whole) < 0.0001f ? whole : v;
}

void SetFloat(RValue& result, float v) { RValue_InitReal(&result, static_cast<double>(v)); }
}  // namespace

void F_PointDistance(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    float dx = x2 - x1, dy = y2 - y1;
    SetFloat(result, std::sqrt(dy * dy + dx * dx));
}

void F_PointDistance3D(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), z1 = Arg_GetFloat(args, 2);
    float x2 = Arg_GetFloat(args, 3), y2 = Arg_GetFloat(args, 4), z2 = Arg_GetFloat(args, 5);
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    SetFloat(result, std::sqrt(dz * dz + (dy * dy + dx * dx)));
}

void F_DotProduct(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1), x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
    RValue_InitReal(&result, y2 * y1 + x2 * x1);
}

void F_DotProduct3D(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1), z1 = Arg_GetReal(args, 2);
    double x2 = Arg_GetReal(args, 3), y2 = Arg_GetReal(args, 4), z2 = Arg_GetReal(args, 5);
    RValue_InitReal(&result, z2 * z1 + (y2 * y1 + x2 * x1));
}

// A zero vector divides by zero: NaN or an infinity, as games expect.
void F_DotProductNormalised(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    float lengths = std::sqrt(y1 * y1 + x1 * x1) * std::sqrt(y2 * y2 + x2 * x2);
    SetFloat(result, (y1 * y2 + x1 * x2) / lengths);
}

void F_DotProduct3DNormalised(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), z1 = Arg_GetFloat(args, 2);
    float x2 = Arg_GetFloat(args, 3), y2 = Arg_GetFloat(args, 4), z2 = Arg_GetFloat(args, 5);
    float lengths = std::sqrt(z1 * z1 + (y1 * y1 + x1 * x1)) * std::sqrt(z2 * z2 + (y2 * y2 + x2 * x2));
    SetFloat(result, (z1 * z2 + (y1 * y2 + x1 * x2)) / lengths);
}

// Degrees counter-clockwise on a screen whose y grows downward, in [0, 360).
void F_PointDirection(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    float dx = x2 - x1, dy = y2 - y1;
    float direction;
    if (dx == 0.0f) {
        direction = dy > 0.0f ? 270.0f : (dy < 0.0f ? 90.0f : 0.0f);
    } else {
        float angle = std::atan2(dy, dx) * 180.0f / PI_F;
        direction = angle > 0.0f ? 360.0f - angle : -angle;
    }
    SetFloat(result, direction);
}

void F_LengthdirX(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float length = Arg_GetFloat(args, 0), direction = Arg_GetFloat(args, 1);
    SetFloat(result, SnapToInteger(length * std::cos(direction * PI_F / 180.0f)));
}

void F_LengthdirY(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float length = Arg_GetFloat(args, 0), direction = Arg_GetFloat(args, 1);
    SetFloat(result, SnapToInteger(-(length * std::sin(direction * PI_F / 180.0f))));
}

// a - b wrapped into [-180, 180).
void F_AngleDifference(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    float first = Arg_GetFloat(args, 0), second = Arg_GetFloat(args, 1);
    SetFloat(result, std::fmod(std::fmod(first - second, 360.0f) + 540.0f, 360.0f) - 180.0f);
}

// Values outside [0, 1) (NaN among them) are ignored; 0 would make every
// tolerance test exact, and is kept as the smallest usable tolerance instead.
void F_MathSetEpsilon(RValue&, CInstance*, CInstance*, int, RValue* args) {
    double e = Arg_GetReal(args, 0);
    if (!(e >= 0.0 && e < 1.0)) return;
    g_MathEpsilon = e == 0.0 ? 1e-11 : e;
}

void F_MathGetEpsilon(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_InitReal(&result, g_MathEpsilon); }
