#pragma once
// The packaged Box2D aborts the process on a failed internal check. Every
// input a script can reach is checked here before the call: a refused input
// is reported as a runtime error while assert reporting is on (-debug or the
// options file's Debug key), otherwise the library's documented fallback is
// taken or the call is left out.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>

inline bool Physics_Finite(float v) { return std::isfinite(v); }
inline bool Physics_Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Masses and inertias beyond this turn the library's forces (mass times
// gravity) infinite and its positions NaN.
constexpr float kPhysicsMaxMass = 1e30f;
inline bool PhysicsGuard_MassInRange(const b2MassData& mass) {
    return std::fabs(mass.mass) < kPhysicsMaxMass && std::fabs(mass.I) < kPhysicsMaxMass && Physics_Finite(mass.center);
}

// Reports `text` when assert reporting is on; always false, so that a caller
// writes `if (!ok) return PhysicsGuard_Refuse("...");`.
bool PhysicsGuard_Refuse(const char* text);

// Whether b2PolygonShape::Set accepts the points: 3 to 8 finite points whose
// hull, after the library's welding of near points, has 3 or more corners
// and an area above its epsilon.
bool PhysicsGuard_PolygonPointsValid(const b2Vec2* points, int32_t count);
// Whether b2ChainShape accepts the points: finite, at least 2 (3 for a loop),
// neighbours (and, for a loop, the last and the first) further apart than
// the library's linear slop.
bool PhysicsGuard_ChainPointsValid(const b2Vec2* points, int32_t count, bool loop);
