#pragma once
// The base of every sequence object (sequences, tracks, keyframe stores,
// keyframes, key data, curves, channels, points): a collected script object
// with two stamps. A change takes a stamp from the process-wide counter; a
// container raises its own change stamp from its children lazily, at most
// once per counter value, so one question to the container answers for the
// whole tree below it.
#include <cstdint>

#include "Files/Instance/ZZObjectBase.h"
#include "Files/Sequence/SequenceEditCounters.h"

inline int32_t Sequence_TakeStamp() { return SequenceChangeCounter++; }

class CSequenceBaseClass : public ZZObjectBase {
public:
    // A collector slot in the current generation; both stamps take one stamp.
    // The kind is set before the slot is taken: the collector reads it then
    // to know whether freeing the object must run ClearWeakRefs first.
    explicit CSequenceBaseClass(int32_t kind);

    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;

    // Recomputes derived state (a container: its change stamp from its
    // changed children); nothing here.
    virtual void RebuildCache() {}
    // Rebuilds once per counter value, then answers whether the object (or,
    // for a container, anything below it) changed after the stamp.
    bool HasChangedSince(int32_t stamp) {
        if (cacheStamp < SequenceChangeCounter) {
            RebuildCache();
            cacheStamp = SequenceChangeCounter;
        }
        return changeStamp > stamp;
    }
    void Touch() { changeStamp = Sequence_TakeStamp(); }

    int32_t changeStamp = 0;
    int32_t cacheStamp = 0;
};

// The object of a struct value when it has the kind, else null.
inline ZZObjectBase* Sequence_ObjectOfKind(const RValue* value, int32_t kind) {
    if (!RValue_IsObject(value) || value->obj == nullptr || value->obj->objectKind != kind) return nullptr;
    return value->obj;
}
// The value holds the object (no reference counting for objects).
inline void Sequence_StoreObject(RValue* out, ZZObjectBase* object) {
    out->obj = object;
    out->flags = 0;
    out->kind = KIND_OBJECT;
}
