#pragma once
// The query cores behind the collision and position built-ins: which
// instances named by a target (every instance, an instance id, or an
// object with its descendants) meet a shape, how many there are, which is
// nearest or furthest. A core returns the first hit, or, given a hit list,
// appends every hit to it and returns null.
#include <cstdint>
#include <vector>

class CInstance;
class CObject;

using CollisionHitList = std::vector<CInstance*>;

// -1 nothing can match, 1 search the trees, 2 walk the instance lists.
// Naming an object that does not collide puts its instances into the trees
// once (they stay for the rest of the room).
int32_t Collision_ChooseQueryMethod(int32_t target, CObject** objectOut);

CInstance* Command_CollisionPoint(CInstance* self, int32_t target, bool precise, bool notme, CollisionHitList* list,
                                  float x, float y);
CInstance* Command_CollisionRectangle(CInstance* self, int32_t treeClass, int32_t target, bool precise, bool notme,
                                      CollisionHitList* list, float x1, float y1, float x2, float y2);
CInstance* Command_CollisionEllipse(CInstance* self, int32_t target, bool precise, bool notme, CollisionHitList* list,
                                    float x1, float y1, float x2, float y2);
CInstance* Command_CollisionLine(CInstance* self, int32_t treeClass, int32_t target, bool precise, bool notme,
                                 CollisionHitList* list, float x1, float y1, float x2, float y2);
CInstance* Command_InstancePosition(int32_t treeClass, int32_t target, CollisionHitList* list, float x, float y);
int32_t Command_InstanceNumber(int32_t target);
CInstance* Command_InstanceNearest(int32_t target, float x, float y);
CInstance* Command_InstanceFurthest(int32_t target, float x, float y);
