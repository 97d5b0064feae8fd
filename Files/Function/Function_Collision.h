#pragma once
// The collision, position and place built-ins: which instances or tilemaps
// lie at a point, in a rectangle, circle or ellipse, on a line, or under
// the calling instance placed elsewhere. A collision target may be an
// object index, an instance id or ref, -3 (every instance), a tilemap ref,
// or an array of these; the helpers here take such a value apart and
// gather the hits of the "_list" forms.
#include <cstdint>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RValue.h"

class CInstance;
class CDS_List;

// One part of a target value: a tilemap element id, or an instance target
// (-3, an instance id, or an object index).
struct CollisionTargetItem {
    bool tilemap;
    int32_t value;
};

using CollisionTargetVisit = bool (*)(const CollisionTargetItem& item, void* context);
// Calls `visit` (returning true to stop) on each part of the target value
// in order: each element of an array, a tilemap ref, else the value as an
// int32. A ref of another kind than object, instance or tilemap is
// reported as "<what> being called with handle that isn't a tilemap,
// instance or object %d" and then taken as the number in its low word.
// True when a visit stopped the walk.
bool CollisionTarget_Walk(const char* what, RValue* value, CollisionTargetVisit visit, void* context);
template <typename Visit>
bool CollisionTarget_ForEach(const char* what, RValue* value, Visit visit) {
    // A plain number, the usual target, is visited here without the walk.
    if (RValue_IsNumber(value)) return visit(CollisionTargetItem{false, Arg_GetInt32(value, 0)});
    return CollisionTarget_Walk(
        what, value, [](const CollisionTargetItem& item, void* context) { return (*static_cast<Visit*>(context))(item); },
        &visit);
}

// A hit of a list form: an instance, or (instance null) a tilemap element.
struct CollisionHit {
    CInstance* instance;
    int32_t tilemapId;
};
using CollisionHits = std::vector<CollisionHit>;

// Appends the hits to the ds list `destination` as refs: in hit order, or
// ordered by increasing squared distance of the instance's position (a
// tilemap's element position, else 0) from (x, y).
void CollisionList_Output(const CollisionHits& hits, CDS_List* destination, bool ordered, float x, float y);
// The same for hits that are all instances.
void CollisionList_OutputInstances(const std::vector<CInstance*>& instances, CDS_List* destination, bool ordered,
                                   float x, float y);

// The ref payload (ref kind in the high word, index in the low word) of the
// first instance or tilemap that self would meet at (x, y), or -1.
int64_t Instance_PlaceValue(CInstance* self, RValue* value, float x, float y);
// Whether an instance of the target of that tree class lies at (x, y).
bool Command_PositionOccupied(int32_t treeClass, int32_t target, float x, float y);

#define QX_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)
// Function_Place.cpp
QX_BUILTIN(F_PlaceFree);
QX_BUILTIN(F_PlaceEmpty);
QX_BUILTIN(F_PlaceMeeting);
QX_BUILTIN(F_PlaceSnapped);
// Function_Collision.cpp
QX_BUILTIN(F_CollisionPoint);
QX_BUILTIN(F_CollisionPointList);
QX_BUILTIN(F_CollisionRectangle);
QX_BUILTIN(F_CollisionRectangleList);
QX_BUILTIN(F_CollisionCircle);
QX_BUILTIN(F_CollisionCircleList);
QX_BUILTIN(F_CollisionEllipse);
QX_BUILTIN(F_CollisionEllipseList);
QX_BUILTIN(F_CollisionLine);
QX_BUILTIN(F_CollisionLineList);
QX_BUILTIN(F_InstancePosition);
QX_BUILTIN(F_InstancePositionList);
QX_BUILTIN(F_InstanceNearest);
QX_BUILTIN(F_InstanceFurthest);
QX_BUILTIN(F_InstancePlace);
QX_BUILTIN(F_InstancePlaceList);
QX_BUILTIN(F_PositionEmpty);
QX_BUILTIN(F_PositionMeeting);
#undef QX_BUILTIN
