#include "Files/Instance/GCObjectContainer.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

namespace {
GCObjectContainer* g_rootContainer = nullptr;
constexpr uint32_t INITIAL_MEMBERS = 8;
// Entries of the member table walked each time the container is traced:
// a container of tens of thousands of members is marked over many traces,
// each as short as tracing an object, so that a step's budget holds.
constexpr uint32_t MEMBERS_PER_TRACE = 128;
// A game making thousands of instances a frame registers as many between
// two marking steps, each looked up in the member table where it hashes, far
// from the last: the lookups of those a little ahead are started early so
// that their reads overlap.
constexpr int32_t ADDED_PREFETCH_AHEAD = 8;

// Members reach the markers as the walk passes them, or as a change of the
// set moves them past it. A walk a collection left unfinished queues nothing
// once that collection is over.
void QueueMember(ZZObjectBase* member) {
    if (GC_CollectionInProgress()) ZZObjectBase::QueueMark(member, nullptr, false);
}
}  // namespace

GCObjectContainer::GCObjectContainer()
    : ZZObjectBase(Variable_InstanceSlotCount(), KIND_UNSET), registered(new GCRememberedSet(INITIAL_MEMBERS)) {
    objectKind = OBJKIND_GCPROXY;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

GCObjectContainer::~GCObjectContainer() {
    delete registered;
    registered = nullptr;
    MemoryManager::Free(added);
    added = nullptr;
}

// The first trace in a collection marks the container and starts walking
// its members; while the walk lasts, the container goes back on the queue
// after each slice (members added meanwhile pass the write barrier).
bool GCObjectContainer::Mark(uint32_t* bits, int32_t bitCount) {
    const bool first = ZZObjectBase::Mark(bits, bitCount);
    if (first)
        registered->BeginWalk(QueueMember);
    else if (!registered->Walking())
        return false;
    if (!registered->WalkSlice(MEMBERS_PER_TRACE)) GCGrey_QueueUnlooked(this);
    return first;
}

// Weak references to it are cleared first, as for every other object freed
// on the main thread, so that none is left pointing at freed memory.
void GCObjectContainer::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void GCObjectContainer::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// Registering passes no write barrier: the container is a root of every
// collection, so nothing it holds is remembered for it (a remembered object
// would outlive its removal). Nor is an object registered while marking runs
// marked at once: a bullet made and destroyed between two steps would
// survive the collection. Marking takes it last instead, if it is still
// registered then.
void GCObjectContainer::Insert(ZZObjectBase* object) {
    registered->Insert(object);
    if (!GC_CollectionInProgress() || markEpoch != GC_CurrentEpoch()) return;
    if (addedEpoch != markEpoch) {
        addedEpoch = markEpoch;
        addedCount = 0;
    }
    if (addedCount == addedCapacity) {
        const int32_t grown = addedCapacity ? addedCapacity * 2 : 64;
        auto** block = static_cast<ZZObjectBase**>(
            MemoryManager::ReAlloc(added, sizeof(ZZObjectBase*) * uint64_t(grown), __FILE__, __LINE__));
        if (!block) {
            // Nothing to remember it by: it is kept alive now instead.
            ZZObjectBase::QueueMark(object, this, true);
            return;
        }
        added = block;
        addedCapacity = grown;
    }
    added[addedCount++] = object;
}

bool GCObjectContainer::QueueAdded() {
    if (addedEpoch != GC_CurrentEpoch() || addedCount == 0) return false;
    const int32_t count = addedCount;
    addedCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (i + ADDED_PREFETCH_AHEAD < count) registered->Prefetch(added[i + ADDED_PREFETCH_AHEAD]);
        if (registered->Contains(added[i])) ZZObjectBase::QueueMark(added[i], this, false);
    }
    return true;
}

void GCObjectContainer::Remove(ZZObjectBase* object) {
    if (!registered->Remove(object)) return;
    if (4 * registered->Count() < registered->Capacity()) registered->ShrinkTo(INITIAL_MEMBERS);
}

bool GCObjectContainer::Contains(const ZZObjectBase* object) const { return registered->Contains(object); }
uint32_t GCObjectContainer::Count() const { return registered->Count(); }

GCObjectContainer* GCRootContainer_Create() {
    if (!g_rootContainer) g_rootContainer = new GCObjectContainer();
    return g_rootContainer;
}

GCObjectContainer* GCRootContainer_Get() { return g_rootContainer; }
void GCRootContainer_Forget() { g_rootContainer = nullptr; }

void GCRootContainer_Add(ZZObjectBase* object) {
    if (g_rootContainer && object) g_rootContainer->Insert(object);
}

void GCRootContainer_Remove(ZZObjectBase* object) {
    if (g_rootContainer && object) g_rootContainer->Remove(object);
}

bool GCRootContainer_QueueAdded() { return g_rootContainer && g_rootContainer->QueueAdded(); }
