// Assignment and read of values that may hold a "Property" object: a write
// calls its setter, a read its getter, with the array index of the access.
#include "Files/Code/RValueProperty.h"

#include "Files/Base/ErrorHook.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ObjectMemberMap.h"

namespace {
// Slot 0 holds the bound self, 1 the getter and 2 the setter. A missing slot and a stored null
// look the same to the callers, and the payload is taken as a pointer without a look at its kind.
void* PropertyMember(ZZObjectBase* property, int32_t id) {
    RValue* cell = ZZObjectBase::FindOwnSlot(property, id);
    return cell ? cell->ptr : nullptr;
}

// The property's bound self, or the running self when it has none.
CInstance* PropertyTarget(ZZObjectBase* property, CInstance* self) {
    void* bound = PropertyMember(property, 0);
    return bound ? static_cast<CInstance*>(bound) : self;
}

// The old content is released before the copy, so callers must rule out dst == src first: the copy
// would otherwise read a payload just dropped.
void CopyOver(RValue* dst, const RValue* src) {
    if (RValue_NeedsRelease(dst)) RValue_Release(dst);
    RValue_CopyInto(dst, src);
}
}  // namespace

void RValue_AssignOrSetProperty(RValue* dst, const RValue* src, CInstance* self, int32_t index) {
    if (RValue_HoldsProperty(dst)) {
        auto setter = reinterpret_cast<PropertyRoutine>(PropertyMember(dst->obj, 2));
        CInstance* target = PropertyTarget(dst->obj, self);
        if (!setter) {
            ErrorHook_Report("Unable to set property");
            return;
        }
        if (!target) {
            ErrorHook_Report("Dynamically bound property called with NULL self");
            return;
        }
        RValue discarded;
        RValue_InitUndefined(&discarded);
        RValue indexValue;
        RValue_InitInt64(&indexValue, index);
        // The setter gets the caller's source value itself, not a copy, so a write through the
        // first argument would reach it. The index goes along unchanged as an int64; NO_INDEX
        // would arrive as -2147483648.
        RValue* args[2] = {const_cast<RValue*>(src), &indexValue};
        setter(target, target, &discarded, 1, args);
        RValue_Free(&discarded);
        return;
    }
    // Tested only after the property case, so assigning a variable that holds a property to itself
    // still calls the setter.
    if (dst == src) return;
    CopyOver(dst, src);
}

void RValue_ReadOrGetProperty(RValue* dst, const RValue* src, CInstance* self, int32_t index) {
    if (!RValue_HoldsProperty(src)) {
        if (dst != src) CopyOver(dst, src);
        return;
    }
    auto getter = reinterpret_cast<PropertyRoutine>(PropertyMember(src->obj, 1));
    CInstance* target = PropertyTarget(src->obj, self);
    if (!getter) {
        ErrorHook_Report("Unable to get property");
        return;
    }
    if (!target) {
        ErrorHook_Report("Dynamically bound property called with NULL self");
        return;
    }
    RValue indexValue;
    RValue_InitInt64(&indexValue, index);
    RValue* args[1] = {&indexValue};
    // Getter and target were fetched from the source before this, and the error returns above
    // leave dst as it was. Freeing makes dst undefined, a valid value if the getter writes
    // nothing. When both are the same value it is not freed, as that would drop the property being
    // read.
    if (dst != src) RValue_Free(dst);
    getter(target, target, dst, 1, args);
    if (ObjectOf(target)->objectKind == OBJKIND_PROTOTYPE) return;
    switch (RValue_Kind(dst)) {
    case KIND_ARRAY:
        // The barrier is told of the holder, which is what the collector sees, not of the array
        // record; the null test is needed because the holder is read through the record.
        if (dst->arr) GC_WriteBarrier(GCTempRoots_Top(), dst->arr->thing);
        break;
    case KIND_OBJECT:
    case KIND_ACCESSOR:
        GC_WriteBarrier(GCTempRoots_Top(), dst->obj);
        break;
    default:
        break;
    }
}
