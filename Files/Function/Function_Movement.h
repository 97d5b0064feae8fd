#pragma once
// The movement built-ins: they move the calling instance (to a random free
// place, onto a grid, towards a point, until contact, out of a collision,
// bouncing, sliding with move_and_collide, around the room's edges), set
// its motion, measure distances from its box, and start or end a path.
struct RValue;
class CInstance;

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
QX_BUILTIN(F_MoveRandom);
QX_BUILTIN(F_MoveSnap);
QX_BUILTIN(F_MoveTowardsPoint);
QX_BUILTIN(F_MoveContactSolid);
QX_BUILTIN(F_MoveContactAll);
QX_BUILTIN(F_MoveOutsideSolid);
QX_BUILTIN(F_MoveOutsideAll);
QX_BUILTIN(F_MoveBounceSolid);
QX_BUILTIN(F_MoveBounceAll);
QX_BUILTIN(F_MoveWrap);
QX_BUILTIN(F_MotionSet);
QX_BUILTIN(F_MotionAdd);
QX_BUILTIN(F_DistanceToPoint);
QX_BUILTIN(F_DistanceToObject);
// Function_MoveAndCollide.cpp
QX_BUILTIN(F_MoveAndCollide);
// Function_PathFollow.cpp
QX_BUILTIN(F_PathStart);
QX_BUILTIN(F_PathEnd);
#undef QX_BUILTIN
