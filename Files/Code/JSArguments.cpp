// "Arguments" objects: the arguments of a call as an object whose digit
// names reach a backing object of elements.
#include <cstdlib>
#include <cstring>

#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Instance/GCWriteBarrier.h"

namespace {
// A name made only of decimal digits (the empty name counts as 0); -1 otherwise.
long long DigitIndex(const char* name) {
    // The minus sign is no digit, so "-1" also gives -1, while "007" gives 7.
    if (!name) return -1;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return -1;
    return *name ? std::strtoll(name, nullptr, 10) : 0;
}

// The backing object sits in slot 1, where JS_Arguments_Create puts it; null when that slot is
// missing or holds no object.
ZZObjectBase* Backing(ZZObjectBase* object) {
    RValue* member = ZZObjectBase::FindOwnSlot(object, 1);
    return member && RValue_IsObject(member) ? member->obj : nullptr;
}

// With a slot array, an index past its end gives null; without one, the index serves as a member
// id and a missing cell is added.
RValue* ElementCell(ZZObjectBase* backing, long long index) {
    if (backing->slots) return index < static_cast<long long>(backing->slotCount) ? &backing->slots[index] : nullptr;
    return backing->FindOrAddOwnSlot(static_cast<int32_t>(index));
}

// A hook found for the object takes precedence over the ordinary definition.
int Define(ZZObjectBase* object, const char* name, RValue* value) {
    if (DefineOwnPropertyHook hook = JS_FindDefineOwnPropertyHook(object)) return hook(object, name, value, false);
    return JS_Object_DefineOwnProperty(object, name, value, false);
}
}  // namespace

void JS_Arguments_Create(RValue* out, ZZObjectBase* function, int argc, RValue* args) {
    JS_NewObject(out);
    ZZObjectBase* object = out->obj;
    // Keeps the new object reachable through the allocations and property calls below.
    GCTempRoot root(object);
    object->flags |= OBJFLAG_EXTENSIBLE;
    object->className = "Arguments";
    object->getOwnProperty = JS_Arguments_GetOwnProperty;
    object->AddInt("length", argc, RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE);
    RValue length;
    JS_GetProperty(function, &length, "length");
    int32_t declared = 0;
    // A length that is not a number, or not above zero, leaves 0, and the backing then takes its
    // size from argc. A function declaring 3 parameters and called with 1 argument gets 3 slots,
    // of which the loop below fills only slot 0.
    if (RValue_IsNumber(&length) && length.real > 0) declared = static_cast<int32_t>(length.real);
    int32_t count = declared > argc ? declared : argc;
    ZZObjectBase* backing = ZZObjectBase::Alloc(static_cast<uint32_t>(count), KIND_UNDEFINED, OBJKIND_STRUCT, false);
    object->AddObjectAt(1, backing, 0);
    {
        GCTempRoot backingRoot(backing);
        for (int i = argc - 1; i >= 0; --i) {
            RValue* cell = ElementCell(backing, i);
            if (!cell) continue;
            RValue_Free(cell);
            RValue_CopyInto(cell, &args[i]);
            // Set after the copy, so the element has a member's default flags whatever the
            // argument carried.
            cell->flags = RVFLAG_MEMBER_DEFAULT;
        }
    }
    RValue callee;
    callee.obj = function;
    callee.kind = KIND_OBJECT;
    callee.flags = RVFLAG_CONFIGURABLE | RVFLAG_WRITABLE;
    Define(object, "callee", &callee);
}

void JS_Arguments_GetOwnProperty(ZZObjectBase* object, RValue* out, const char* name) {
    long long index = DigitIndex(name);
    ZZObjectBase* backing = Backing(object);
    // Only an index below the slot count is answered from the backing; other names, "length" and
    // "callee" among them, take the ordinary lookup.
    if (index >= 0 && backing && index < static_cast<long long>(backing->slotCount)) {
        RValue* cell = ElementCell(backing, index);
        // Hook answers are raw copies, like the member answers of the other hooks.
        if (cell) {
            *out = *cell;
            return;
        }
    }
    JS_Object_GetOwnProperty(object, out, name);
}

void JS_Arguments_Put(ZZObjectBase* object, RValue* value, const char* name) {
    long long index = DigitIndex(name);
    ZZObjectBase* backing = Backing(object);
    // The empty name also counts as 0, so it is tested for here and goes to Define. A null name
    // gives -1, which stops the test before *name is read.
    if (index >= 0 && *name && backing) {
        if (RValue* cell = ElementCell(backing, index)) {
            GCTempRoot root(backing);
            // Read before the old cell is released and written back after the copy, so that the
            // element ends with the incoming value's flags.
            uint32_t flags = value->flags;
            RValue_Free(cell);
            RValue_CopyInto(cell, value);
            cell->flags = flags;
        }
        return;
    }
    Define(object, name, value);
}
