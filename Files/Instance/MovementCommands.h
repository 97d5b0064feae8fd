#pragma once
// Moving an instance by the placement tests: onto a grid, towards a point,
// in a direction until it touches something or until it is out of what it
// overlaps, and bouncing off what it would meet. "All" forms stop at any
// instance, the others at solid ones only. Each command but the one towards
// a point reports a self that is not an instance and does nothing.
class CInstance;

// Each coordinate becomes the nearest multiple of its snap (halves to the
// even multiple); a snap of 0 or less leaves that coordinate.
void Command_MoveSnap(CInstance* self, float hsnap, float vsnap);
// The motion points at (x, y) with the given speed.
void Command_MoveTowardsPoint(CInstance* self, float x, float y, float speed);
// One-pixel steps in the direction (degrees) while the next position is
// free, at most `maximum` steps (1000 for a maximum of 0 or less); nothing
// when the instance does not stand free to begin with.
void Command_MoveContact(CInstance* self, bool all, float direction, float maximum);
// One-pixel steps in the direction while the instance is not free, at most
// `maximum` steps as above.
void Command_MoveOutside(CInstance* self, bool all, float direction, float maximum);
// A stuck instance goes back to its previous position. Simple: the speed
// components that would run into something are reversed. Advanced: the
// direction is mirrored about the free directions found to either side.
void Command_MoveBounce(CInstance* self, bool advanced, bool all);
