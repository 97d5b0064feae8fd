#pragma once
// The write barrier every store of an object reference goes through, and the
// value helpers of the collector's markers.
#include <cstdint>

struct RValue;
class ZZObjectBase;

// Records, for the collector, that the container now refers to the value.
void GC_WriteBarrier(ZZObjectBase* container, ZZObjectBase* value);
// The barrier's work once its test (GC_StoreNeedsRecord) found some: neither
// pointer null, called on the main thread.
void GC_RecordStore(ZZObjectBase* container, ZZObjectBase* value);
// Queues the object an array (its holder), object or accessor value refers to.
void GC_QueueValue(const RValue* value);
void GC_MarkValue(const RValue* value, ZZObjectBase* container);
void GC_MarkValueVisited(const RValue* value, uint32_t* bits, int32_t bitCount);

struct GCPointerList {
    ZZObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
// Appends the object of an object or accessor value (capacity doubles from 1).
void GC_CollectValueRef(const RValue* value, GCPointerList* list);
// The object an array, object or accessor value refers to for the collector, or null.
ZZObjectBase* GC_ValueObject(const RValue* value);
