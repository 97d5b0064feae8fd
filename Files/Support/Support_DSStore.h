#pragma once
// What every data-structure container shares for holding values: the kind
// codes, the nested-container marks, the collector proxy that keeps stored
// arrays and structs alive, and the storing rule (copy with reference counts,
// proxy made on the first collected value).
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"

// Container kind codes (also the type numbers scripts pass to ds_exists).
enum DsKind : int32_t {
    DSKIND_DETACHED = -1,
    DSKIND_MAP = 1,
    DSKIND_LIST = 2,
    DSKIND_STACK = 3,
    DSKIND_QUEUE = 4,
    DSKIND_GRID = 5,
    DSKIND_PRIORITY = 6,
};

// Marks above the 24 kind bits of a value stored in a list or map: its number
// is the index of a nested list (bit 30) or map (bit 31), destroyed with the
// container that holds it.
constexpr uint32_t DS_MARK_LIST = 0x40000000u;
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
constexpr uint32_t DS_MARKS = DS_MARK_LIST | DS_MARK_MAP;

// Stands in the collector for one container: it is registered as a root while
// the container holds collected values, and marks them when traced.
class DS_GCProxy : public ZZObjectBase {
public:
    int32_t dsKind;   // DsKind; DSKIND_DETACHED once the container let go
    void* container;

    DS_GCProxy(int32_t kind, void* owner);
    bool Mark(uint32_t* bits, int32_t bitCount) override;
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
};

// Values whose payload the collector must see: arrays, structs, accessors.
inline bool DS_IsCollected(const RValue* v) {
    const uint32_t k = v->kind & KIND_MASK;
    return k == KIND_ARRAY || k == KIND_OBJECT || k == KIND_ACCESSOR;
}

// Queues for marking every array, struct and accessor a container holds, in
// the order its proxy marks them (container: CDS_List, CDS_Map, ...).
template <typename Container>
void DS_MarkValues(const Container* container) {
    ZZObjectBase* proxy = container->proxy;
    container->ForEachValue([proxy](const RValue* v) { GC_MarkValue(v, proxy); });
}

// Makes the container's proxy when one of the incoming values needs it.
void DS_NeedProxy(DS_GCProxy*& proxy, int32_t kind, void* container, const RValue* a, const RValue* b = nullptr);
// The proxy lets go of its container and leaves the root set; the collector
// frees it later like any unreachable object.
void DS_DetachProxy(DS_GCProxy*& proxy);

// The counted part of DS_StoreValue (strings, arrays, structs).
void DS_StoreCounted(DS_GCProxy* proxy, RValue* slot, const RValue* value);
// Copies value into slot under the proxy as temporary root. A live slot's old
// content is released first; a dead slot is overwritten as it is.
inline void DS_StoreValue(DS_GCProxy* proxy, RValue* slot, const RValue* value, bool slotLive) {
    if (slotLive && RValue_NeedsRelease(slot)) RValue_Release(slot);
    if (!RValue_KindNeedsWork(value->kind)) {
        *slot = *value;
        return;
    }
    DS_StoreCounted(proxy, slot, value);
}

// A new string value with clean flags (the string initialiser leaves them).
void DS_InitString(RValue* v, const char* text);

// Releases a value and leaves it as the real 0 that dead slots hold.
inline void DS_ClearSlot(RValue* slot) {
    if (RValue_NeedsRelease(slot)) RValue_Release(slot);
    RValue_InitReal(slot, 0.0);
}

// Resizes a value array of dead or released entries to newCapacity entries,
// new ones real 0 (0 frees it). False when the memory is not there (the
// array is then unchanged).
bool DS_ResizeValues(RValue*& items, int32_t oldCapacity, int32_t newCapacity);
