#include "Files/Instance/GCObjectContainer.h"

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCRememberedSet.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/GCWriteBarrier.h"

namespace {
GCObjectContainer* g_rootContainer = nullptr;
constexpr uint32_t INITIAL_MEMBERS = 8;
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
}

bool GCObjectContainer::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    for (uint32_t i = 0; i < registered->IterationEnd(); ++i)
        if (ZZObjectBase* member = registered->MemberAt(i)) QueueMark(member, this, false);
    return true;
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

void GCObjectContainer::Insert(ZZObjectBase* object) {
    registered->Insert(object);
    GC_WriteBarrier(this, object);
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
