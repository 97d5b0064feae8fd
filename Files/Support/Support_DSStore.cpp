// The collector proxy of the containers and the storing rule.
#include "Files/Support/Support_DSStore.h"

#include <cstring>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/SharedString.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Support/Support_DSGrid.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSPriority.h"
#include "Files/Support/Support_DSQueue.h"
#include "Files/Support/Support_DSStack.h"
#include "Platform/MemoryManager.h"

// Registers itself on construction: it takes a collector slot, widens the current generation's
// slot range to include it and joins the root set, so the container's values can be reached
// through it from then on.
DS_GCProxy::DS_GCProxy(int32_t kind, void* owner) : ZZObjectBase(0, KIND_UNSET), dsKind(kind), container(owner) {
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
    objectKind = OBJKIND_GCPROXY;
    GCRootContainer_Add(this);
}

// container is untyped, so dsKind alone picks the cast and must match the class of the owner
// passed in. A detached proxy has kind -1, falls to the default case and does not touch its null
// container.
bool DS_GCProxy::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    switch (dsKind) {
    case DSKIND_MAP: DS_MarkValues(static_cast<const CDS_Map*>(container)); break;
    case DSKIND_LIST: DS_MarkValues(static_cast<const CDS_List*>(container)); break;
    case DSKIND_STACK: DS_MarkValues(static_cast<const CDS_Stack*>(container)); break;
    case DSKIND_QUEUE: DS_MarkValues(static_cast<const CDS_Queue*>(container)); break;
    case DSKIND_GRID: DS_MarkValues(static_cast<const CDS_Grid*>(container)); break;
    case DSKIND_PRIORITY: DS_MarkValues(static_cast<const CDS_Priority*>(container)); break;
    default: break;
    }
    return true;
}

// Ends the proxy only; the container is not deleted here.
void DS_GCProxy::Free() {
    FreeContents(this, nullptr);
    delete this;
}

void DS_GCProxy::FreeDeferred(DeferredFreeList* list) {
    FreeContents(this, list);
    delete this;
}

// a must not be null, b may be. Once made, a proxy stays until DS_DetachProxy, even after the last
// collected value has gone.
void DS_NeedProxy(DS_GCProxy*& proxy, int32_t kind, void* container, const RValue* a, const RValue* b) {
    if (proxy) return;
    if (DS_IsCollected(a) || (b && DS_IsCollected(b))) proxy = new DS_GCProxy(kind, container);
}

void DS_DetachProxy(DS_GCProxy*& proxy) {
    if (!proxy) return;
    // The proxy outlives this call, so its link is cut here: a later Mark must not reach a
    // container that may be gone.
    proxy->dsKind = DSKIND_DETACHED;
    proxy->container = nullptr;
    GCRootContainer_Remove(proxy);
    proxy = nullptr;
}

void DS_StoreCounted(DS_GCProxy* proxy, RValue* slot, const RValue* value) {
    if (proxy) {
        GCTempRoot root(proxy);
        RValue_CopyInto(slot, value);
    } else {
        RValue_CopyInto(slot, value);
    }
}

bool DS_ResizeValues(RValue*& items, int32_t oldCapacity, int32_t newCapacity) {
    if (newCapacity <= 0) {
        MemoryManager::Free(items);
        items = nullptr;
        return true;
    }
    auto* resized = static_cast<RValue*>(
        MemoryManager::ReAlloc(items, sizeof(RValue) * uint64_t(newCapacity), __FILE__, __LINE__));
    if (!resized) return false;
    // Growing from 16 to 32 keeps 16 entries and zeroes slots 16 to 31; shrinking from 32 to 16
    // zeroes nothing. Entries cut off are not released and the caller's capacity is not updated,
    // so both are the caller's job.
    const int32_t kept = oldCapacity < 0 ? 0 : (oldCapacity < newCapacity ? oldCapacity : newCapacity);
    std::memset(resized + kept, 0, sizeof(RValue) * uint64_t(newCapacity - kept));
    items = resized;
    return true;
}

void DS_InitString(RValue* v, const char* text) {
    v->flags = 0;
    RValue_InitString(v, text);
}
