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
    // The registered instances in the order they came: each instance keeps
    // its place here (RootPlace()), so registering and removing one is a
    // store, where the set would hash, probe and resize. A removal empties
    // its place (null) rather than moving the last instance into it, which
    // would write to a record most likely out of the cache: a room removing
    // thousands of instances a frame paid a miss for each. Empty places at
    // the end are dropped at once; the others are closed up, the order kept,
    // when the array is full or marking begins.
    ZZObjectBase** instances = nullptr;
    // Beside each place (in the same block, after the capacity's places):
    // the index in `added` of the instance's registration during marking, or
    // -1, so that a removal can strike it out there while the instance is
    // still in the cache.
    int32_t* instanceAdded = nullptr;
    uint32_t instanceCount = 0;  // places in use, empty ones among them
    uint32_t instanceCapacity = 0;
    uint32_t instanceHoles = 0;  // empty places below the count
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
        bool removed;  // the instance was removed since: nothing to take
    };
    Added* added = nullptr;
    int32_t addedCount = 0;
    int32_t addedTaken = 0;  // entries before it were taken by the marking
    int32_t addedCapacity = 0;
    uint32_t addedEpoch = 0;

    GCObjectContainer();
    ~GCObjectContainer() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    void Insert(ZZObjectBase* object);
    // Insert with the object's place (RootPlace()) read by the caller.
    void InsertAt(ZZObjectBase* object, int32_t* place);
    void Remove(ZZObjectBase* object);
    // Remove with the object's place (RootPlace()) read by the caller.
    void RemoveAt(ZZObjectBase* object, int32_t* place);
    bool Contains(const ZZObjectBase* object) const;
    uint32_t Count() const;
    // Takes up to `limit` of the entries registered since the container was
    // marked, queueing for marking those still registered; returns how many
    // it took (0: none were left).
    int32_t QueueAdded(int32_t limit);

private:
    // Taken in line by Insert and RemoveAt, once each an instance made and
    // destroyed; only the container's own file uses them.
    inline void InsertInstance(ZZObjectBase* object, int32_t* place);
    inline bool RemoveInstance(ZZObjectBase* object, int32_t* place);
    // Closes up or grows a full array of places; false when it stays full.
    [[gnu::noinline]] bool MakeRoomForInstance();
    // Drops the empty places at the end, once the last place was emptied.
    void DropTrailingHoles();
    // Records a registration made after the container was marked in the
    // collection in progress (see `added`); out of the usual path.
    [[gnu::noinline]] void NoteAdded(ZZObjectBase* object, int32_t* place);
    // Shrinks the array when the peak since the last call used less than a
    // quarter of it, to the smallest size that holds twice that peak.
    void ShrinkInstances();
    // Starts shrinking the set of other members when it is less than a
    // quarter full.
    void ShrinkRegistered();
    // Closes up the empty places, each instance keeping its order. Only
    // when no walk runs, or one is about to start over: it would move
    // instances past the walk's place.
    void CloseHoles();
    bool ContainsInstance(const ZZObjectBase* object, const int32_t* place) const;
    // Walks up to `count` registered instances; true once all are walked.
    bool WalkInstances(uint32_t count);
    bool WalkingInstances() const { return instanceWalk < instanceCount; }
    // Gives the places (and the registrations beside them) a block of
    // `capacity`; false when it cannot be had.
    bool ResizeInstances(uint32_t capacity);
    // Marks the registration at `index` of `added` as removed, if it is the object's.
    void StrikeAdded(const ZZObjectBase* object, int32_t index);
    // Whether an entry's object may still be read (see QueueAdded).
    bool AddedAlive(const Added& entry) const;
    void PrefetchAdded(int32_t i, int32_t end) const;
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
// Registers an instance given its place (&i_rootindex), as
// GCRootContainer_RemoveInstance removes one: making one asks the record
// nothing.
void GCRootContainer_AddInstance(ZZObjectBase* instance, int32_t* place);
// The same for an instance, given its place (&i_rootindex): a room removing
// thousands of instances a frame does not read each record's first cache
// line only to ask it for its place.
void GCRootContainer_RemoveInstance(ZZObjectBase* instance, int32_t* place);
// Marking's last root: takes up to `limit` of the registrations the root
// container had since it was marked in the collection in progress, queueing
// what is still registered; returns how many it took (0: none were left).
int32_t GCRootContainer_QueueAdded(int32_t limit);
