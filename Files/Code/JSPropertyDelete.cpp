// Deleting an own property: configurable members become unset, elements of
// an "Arguments" object become undefined.
#include <cstdlib>
#include <cstring>

#include "Files/Code/JSObject.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"

namespace {
// Deletes an own property and answers 1 or 0 in out. Names made of digits on an "Arguments" object
// go to the backing object in its slot 1; all other names go to the object's own cells. A missing
// member counts as deleted, and only a set member without the configurable flag is refused.
bool AllDigits(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

bool DeleteArgumentsElement(ZZObjectBase* object, const char* name) {
    RValue* backingValue = ZZObjectBase::FindOwnSlot(object, 1);
    if (!backingValue || !RValue_IsObject(backingValue) || !backingValue->obj) return false;
    ZZObjectBase* backing = backingValue->obj;
    long long index = std::strtoll(name, nullptr, 10);
    // With 3 slots, "0" to "2" are accepted and "3" is not; a number too long for strtoll comes
    // back as its largest value and fails here too.
    if (index < 0 || index >= static_cast<long long>(backing->slotCount)) return false;
    RValue* element = backing->slots ? &backing->slots[index] : backing->FindOrAddOwnSlot(static_cast<int32_t>(index));
    if (element) RValue_Free(element);
    return true;
}
}  // namespace

void JS_Object_Delete(ZZObjectBase* object, RValue* out, const char* name, bool strict) {
    RValue_InitBool(out, false);
    if (AllDigits(name) && object->className && std::strcmp(object->className, "Arguments") == 0) {
        out->real = DeleteArgumentsElement(object, name) ? 1.0 : 0.0;
        return;
    }
    int32_t id = Variable_FindSlotId(name);
    out->real = 1.0;
    if (id < 0) return;
    RValue* cell = object->slots && static_cast<uint32_t>(id) < object->slotCount ? &object->slots[id]
                                                                                  : object->FindOrAddOwnSlot(id);
    // The lookup above may have just added an empty cell, which counts as nothing to delete.
    if (!cell || !JS_IsSet(cell)) return;
    if (!(cell->flags & RVFLAG_CONFIGURABLE)) {
        out->real = 0.0;
        if (strict) RuntimeError_Report("Trying to delete a non-configurable variable in a strict mode script.");
        return;
    }
    RValue_Free(cell);
    // Unset, not undefined: readers that walk the chain pass over the cell and find an inherited
    // member again.
    RValue_InitUnset(cell);
}
