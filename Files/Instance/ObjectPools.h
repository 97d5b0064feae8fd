#pragma once
// The per-OBJECT_KIND pools of released objects (kinds 0, 2 and 4).
#include <cstdint>

class ZZObjectBase;

struct ObjectPoolChain {
    ZZObjectBase* head = nullptr;
    ZZObjectBase* tail = nullptr;
};

// Main thread, with the collector's thread idle: puts the objects that thread
// released in front of the pools.
void ObjectPools_SpliceThreadChains();
// The first pooled object of a kind, or null.
ZZObjectBase* ObjectPools_Head(int32_t objectKind);
// Takes the first pooled object of a kind out of its pool (null when empty);
// the frame loop deletes pooled objects in its idle time.
ZZObjectBase* ObjectPools_PopHead(int32_t objectKind);
// Gives an object a collector slot in the current generation, as a new
// object gets (flags back to extensible).
void ObjectPools_TakeCollectorSlot(ZZObjectBase* object);
