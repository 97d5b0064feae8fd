// Defining and redefining an own property from a value whose flags word
// carries the requested attributes (enumerable, configurable, writable).
#include <string_view>

#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

namespace {

// Decides whether an own property may be created or changed, and stores it if so.
// JS_Object_DefineOwnProperty reads the current property through the hook, then lets a missing one
// depend on extensibility and an existing one on its configurable and writable flags. Accepted
// changes go through StoreInto, directly or by way of Store, which replaces the content and the
// flags together. The helpers above it compare contents, so that a request that changes nothing
// succeeds even on a locked property.
double NumberOf(const RValue* v) {
    switch (RValue_Kind(v)) {
    case KIND_INT32: return v->v32;
    case KIND_INT64: return static_cast<double>(v->v64);
    case KIND_REF: return static_cast<double>(v->v64);
    default: return v->real;
    }
}

bool IsNumberLike(uint32_t kind) { return kind == KIND_NUMBER || kind == KIND_INT32 || kind == KIND_INT64 || kind == KIND_REF; }

// Same content: numbers equal as doubles, texts equal, the same object;
// undefined and null always; every other kind never.
bool SameContent(const RValue* a, const RValue* b) {
    // Only the kind of a picks the comparison, so callers check first that both kinds are equal;
    // otherwise b could be read as the wrong type.
    uint32_t kind = RValue_Kind(a);
    if (IsNumberLike(kind)) return NumberOf(a) == NumberOf(b);
    switch (kind) {
    case KIND_STRING: return std::string_view(SharedString_Text(a->str)) == SharedString_Text(b->str);
    case KIND_OBJECT: return a->obj == b->obj;
    case KIND_UNDEFINED:
    case KIND_NULL: return true;
    default: return false;
    }
}

RValue* OwnCell(ZZObjectBase* object, int32_t id) {
    if (id < 0) return nullptr;
    // With a slot array, an id past its end has no cell; without one, the lookup adds the missing
    // cell.
    if (object->slots) return static_cast<uint32_t>(id) < object->slotCount ? &object->slots[id] : nullptr;
    return object->FindOrAddOwnSlot(id);
}

// The cell is released and receives the value (references taken) with the attributes.
void StoreInto(ZZObjectBase* object, RValue* cell, const RValue* value, uint32_t attributes) {
    // A value stored onto itself must not be freed. Otherwise the copy takes its references before
    // the old content goes, since the value may be reachable only through that content.
    if (cell != value) {
        RValue copy;
        RValue_CopyInto(&copy, value);
        RValue_Free(cell);
        *cell = copy;
    }
    cell->flags = attributes;
    (void)object;
}

int Store(ZZObjectBase* object, const char* name, RValue* value, uint32_t attributes) {
    int32_t id = Variable_FindSlotId(name);
    if (id < 0) {
        object->AddValue(name, value, attributes);
        return 1;
    }
    if (RValue* cell = OwnCell(object, id)) StoreInto(object, cell, value, attributes);
    return 1;
}
}  // namespace

// Returns 1 when the request is met; a refusal gives 2 if throwOnReject is set and 0 if not.
int JS_Object_DefineOwnProperty(ZZObjectBase* object, const char* name, RValue* value, bool throwOnReject) {
    GCTempRoot root(object);
    const int reject = throwOnReject ? 2 : 0;
    RValue current;
    JS_GetPropertyFirstHook(object, &current, name);
    uint32_t currentKind = RValue_Kind(&current);
    uint32_t valueKind = RValue_Kind(value);

    if (currentKind == KIND_UNSET || currentKind == KIND_UNDEFINED) {
        if (!object->IsExtensible()) return reject;
        // The name may never have been used for a slot, so an id is added for it if needed.
        RValue* cell = OwnCell(object, Variable_FindOrAddSlotId(name));
        if (cell) StoreInto(object, cell, value, value->flags);
        return 1;
    }
    if (valueKind == KIND_UNSET) return 1;
    if (currentKind == valueKind && current.flags == value->flags && SameContent(&current, value)) return 1;

    const bool configurable = (current.flags & RVFLAG_CONFIGURABLE) != 0;
    // A property that is not configurable can neither become configurable again nor turn
    // enumerable.
    if (!configurable) {
        if (value->flags & RVFLAG_CONFIGURABLE) return reject;
        if ((value->flags & RVFLAG_ENUMERABLE) && !(current.flags & RVFLAG_ENUMERABLE)) return reject;
    }
    const bool currentIsData = !JS_IsAccessorValue(&current);
    const bool valueIsData = !JS_IsAccessorValue(value);
    if (currentIsData != valueIsData) {
        if (!configurable) return reject;
        uint32_t kept = current.flags & (RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE);
        uint32_t attributes = (value->flags & ~(RVFLAG_ENUMERABLE | RVFLAG_CONFIGURABLE)) | (value->flags & kept);
        return Store(object, name, value, attributes);
    }
    if (!currentIsData) {
        RuntimeError_Report("these are both accessors i guess??");
        return Store(object, name, value, value->flags);
    }
    if (configurable || (current.flags & RVFLAG_WRITABLE)) return Store(object, name, value, value->flags);
    if (value->flags & RVFLAG_WRITABLE) return reject;
    // A read-only property accepts only its present content, though flags may still be dropped: an
    // enumerable 5 redefined as 5 with flags 0 is stored, while 6 is refused.
    if (currentKind != valueKind || !SameContent(&current, value)) return reject;
    return Store(object, name, value, value->flags);
}
