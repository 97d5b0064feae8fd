#pragma once
// The root container: a process-wide object that keeps every object
// registered in it alive. Subsystems that hold script objects from native
// structures (instances, prototypes, callbacks, proxies) register them here.
#include <cstdint>

#include "Files/Instance/ZZObjectBase.h"

class GCRememberedSet;

class GCObjectContainer : public ZZObjectBase {
public:
    GCRememberedSet* registered;  // pointer set of the registered objects but instances
    // The registered instances, one after another: each instance keeps its
    // place here (RootPlace()), so registering and removing one is a store
    // at either end, where the set would hash, probe and resize. A removal
    // moves the last instance into the freed place.
    ZZObjectBase** instances = nullptr;
    uint32_t instanceCount = 0;
    uint32_t instanceCapacity = 0;
    // The most instances registered at once since marking last began. The
    // array shrinks to what that peak needs when marking begins, not at a
    // removal: a room that makes and destroys thousands of instances a frame
    // would otherwise give the array back and grow it again every frame.
    uint32_t instancePeak = 0;
    // Places below it have been walked by the marking in progress; past the
    // count when no walk of the instances is under way.
    uint32_t instanceWalk = UINT32_MAX;
    // Objects registered after the container was marked in the collection in
    // progress (the epoch it was marked in), which its walk may have missed.
    // An instance's entry also names its slot in the object table, so that
    // one freed since (deleted outright with a saved room, say) is known
    // without reading it; other objects are only looked up in the set.
    struct Added {
        ZZObjectBase* object;
        int32_t slot;  // the instance's table slot when it was registered
        bool instance;
    };
    Added* added = nullptr;
    int32_t addedCount = 0;
    int32_t addedCapacity = 0;
    uint32_t addedEpoch = 0;

    GCObjectContainer();
    ~GCObjectContainer() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    void Insert(ZZObjectBase* object);
    void Remove(ZZObjectBase* object);
    bool Contains(const ZZObjectBase* object) const;
    uint32_t Count() const;
    // Queues for marking the objects registered since the container was
    // marked that are still registered; false when there were none.
    bool QueueAdded();

private:
    void InsertInstance(ZZObjectBase* object, int32_t* place);
    bool RemoveInstance(ZZObjectBase* object, int32_t* place);
    // Shrinks the array when the peak since the last call used less than a
    // quarter of it, to the smallest size that holds twice that peak.
    void ShrinkInstances();
    bool ContainsInstance(const ZZObjectBase* object, const int32_t* place) const;
    // Walks up to `count` registered instances; true once all are walked.
    bool WalkInstances(uint32_t count);
    bool WalkingInstances() const { return instanceWalk < instanceCount; }
};

// Creates the root container when there is none (the loader does, so it
// belongs to the load generation); returns it.
GCObjectContainer* GCRootContainer_Create();
// The root container, or null.
GCObjectContainer* GCRootContainer_Get();
// Forgets the root container (shutdown; the collector frees it).
void GCRootContainer_Forget();
// Registers an object: it stays alive until removed.
void GCRootContainer_Add(ZZObjectBase* object);
void GCRootContainer_Remove(ZZObjectBase* object);
// Marking's last root: queues what the root container took since it was
// marked in the collection in progress; false when nothing was queued.
bool GCRootContainer_QueueAdded();
