#pragma once
// The collision index: the bounding boxes of the instances that can collide,
// in three R-trees (ordinary instances, and the two GUI layer classes),
// brought up to date lazily from a list of instances whose box may have
// changed. Once per frame the collision pass finds the overlapping pairs
// whose objects handle each other, runs both events of each pair and moves
// solid instances back. The queries of CollisionQueries.h search the same
// trees.
#include <cstdint>

#include "Files/Instance/CInstance.h"
#include "Files/Instance/RTree.h"

using CollisionTree = RTree<CInstance*, float, float, 6, 2>;

// Tree 0, 1 or 2, created on first use (null only when memory ran out).
CollisionTree* Collision_GetTree(int32_t treeClass);
// The level of the tree's root; 0 for a tree not made yet.
int32_t Collision_TreeRootLevel(int32_t treeClass);
// 2 for an instance on a second-class GUI layer, 1 on a first-class one, else 0.
int32_t Collision_InstanceTreeClass(const CInstance* instance);
// The class of self when it is an instance, else 0.
int32_t Collision_GetTreeClass(CInstance* self);
// Whether the instance must be in its tree: a solid instance of an object
// allowed in the trees, an instance of an object that collides or was
// named by a query, or any instance once a query named all of them.
bool Collision_BelongsInTree(const CInstance* instance);
// The box with its corners ordered, as the trees store it.
CollisionTree::Rect Collision_OrderedBox(const float* box);

// A new instance in the room: box computed (entering its tree) and queued
// for the next pass when its object has collision handlers.
void Collision_AddInstance(CInstance* instance);
// Brings every queued instance's box and tree entry up to date.
void Collision_UpdateDirty();
// All trees anew from the current room; with `resetObjectBits` objects
// forget that a query put them into the trees.
void Collision_RebuildIndex(bool resetObjectBits);
// Room end and shutdown: empty trees, empty lists, no query flags.
void Collision_Reset();
// Drops the trees; they are made again on first use.
void Collision_DestroyTrees();
// Puts the instance into its tree for a query (box recomputed first when
// out of date) unless the exclusion mask leaves it out.
void Collision_InsertForQuery(CInstance* instance);
// Sets the flag behind Collision_KeepAll.
void Collision_SetKeepAll(bool keepAll);
// Flags that keep an instance out of a rebuild.
uint32_t Collision_ExclusionMask();
void Collision_ExcludeManagedInstances();
void Collision_IncludeManagedInstances();

// The collision pass of the update half.
void Collision_PerformEvents();
// Colliding pairs dispatched by the last pass.
int32_t Collision_LastPairCount();
