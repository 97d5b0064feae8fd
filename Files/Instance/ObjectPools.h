#pragma once
// The per-OBJECT_KIND pools of released objects (kinds 0, 2 and 4).
#include <cstdint>

class ZZObjectBase;
struct DeferredFreeList;

struct ObjectPoolChain {
    ZZObjectBase* head = nullptr;
    ZZObjectBase* tail = nullptr;
    int32_t count = 0;
};

// Main thread, with the collector's thread idle: puts the objects that thread
// released in front of the pools.
void ObjectPools_SpliceThreadChains();
// Main thread: releases an object as the collector's thread does (its
// strings and arrays into the list), pooling it at once.
void ObjectPools_ReleaseHere(ZZObjectBase* object, DeferredFreeList* list);
// The first pooled object of a kind, or null.
ZZObjectBase* ObjectPools_Head(int32_t objectKind);
// Takes the first pooled object of a kind out of its pool (null when empty);
// the frame loop deletes pooled objects in its idle time.
ZZObjectBase* ObjectPools_PopHead(int32_t objectKind);
// Objects in a kind's pool.
int32_t ObjectPools_Count(int32_t objectKind);
// Once per collector step: gives back, a bounded share at a time, what the
// pools hold beyond what recent steps took from them.
void ObjectPools_Trim();
// Gives an object a collector slot in the current generation, as a new
// object gets (flags back to extensible).
void ObjectPools_TakeCollectorSlot(ZZObjectBase* object);
