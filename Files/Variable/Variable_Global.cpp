/*
 * Stores global variables as slots of one script object and keeps a separate byte per global that
 * tells whether it has been defined. Set, Get and delete find the slot by id and then work on the
 * whole value or on one array element. The defined flags are a growing array indexed by the id
 * less vm::VARIABLE_ID_BASE, and setting a global here does not mark it. GlobalObject_Create has
 * to run before a global can be stored.
 */
#include "Files/Variable/Variable_Global.h"

#include <cmath>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM_Opcodes.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

ZZObjectBase* GlobalObject = nullptr;

namespace {

constexpr int32_t kInitialDefined = 10000;
constexpr int32_t kDefinedStep = 1000;

uint8_t* s_defined = nullptr;
int32_t s_definedSize = 0;

// An object with no slots is treated like no object: a set does nothing, a get fails and a delete
// reports success.
bool UsableGlobal() { return GlobalObject != nullptr && GlobalObject->slotCount != 0; }

} // namespace

void GlobalObject_Create() {
    uint32_t globals = Variable_GlobalCount();
    uint32_t instances = Variable_InstanceSlotCount();
    // Room for the larger count: 300 globals and 450 instance slots give 450.
    GlobalObject = ZZObjectBase::Alloc(globals > instances ? globals : instances, KIND_UNSET, OBJKIND_STRUCT, false);
}

void Variable_Global_Init() {
    MemoryManager::Free(s_defined);
    s_defined = static_cast<uint8_t*>(MemoryManager::Alloc(kInitialDefined, __FILE__, __LINE__, true));
    // A failed allocation leaves size 0, so every id reads as not defined.
    s_definedSize = s_defined != nullptr ? kInitialDefined : 0;
}

bool Variable_Global_IsDefined(int32_t id) {
    int32_t k = id - vm::VARIABLE_ID_BASE;
    // An id below the base gives a negative k, which the first test keeps from being used as an
    // index.
    return id >= vm::VARIABLE_ID_BASE && k < s_definedSize && s_defined[k] != 0;
}

void Variable_Global_MarkDefined(int32_t id) {
    if (id < vm::VARIABLE_ID_BASE) return;
    int32_t k = id - vm::VARIABLE_ID_BASE;
    if (k >= s_definedSize) {
        // Grows in whole steps until k fits: from 10000, k = 12345 gives 13000.
        int32_t size = s_definedSize;
        while (size <= k) size += kDefinedStep;
        auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(s_defined, size, __FILE__, __LINE__));
        // On failure the old array and size stay in use and this id stays unmarked.
        if (grown == nullptr) return;
        // The added bytes have to be cleared, or ids between the old end and k could read as
        // defined.
        std::memset(grown + s_definedSize, 0, size - s_definedSize);
        s_defined = grown;
        s_definedSize = size;
    }
    s_defined[k] = 1;
}

void Variable_Global_FreeDefinedFlags() {
    MemoryManager::Free(s_defined);
    s_defined = nullptr;
    s_definedSize = 0;
}

int32_t Variable_Global_DefinedSize() { return s_definedSize; }

// Copies the bytes, so the caller keeps its own. They must not be the present flags, which are
// freed before the copy. A size of 0 or less leaves no flags.
void Variable_Global_SetDefinedFlags(const uint8_t* flags, int32_t size) {
    Variable_Global_FreeDefinedFlags();
    if (size <= 0) return;
    s_defined = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    if (s_defined == nullptr) return;
    std::memcpy(s_defined, flags, static_cast<size_t>(size));
    s_definedSize = size;
}

void Variable_Global_Set(int32_t id, int32_t arrayIndex, RValue* value) {
    if (GlobalObject == nullptr) return;
    GCTempRoot root(GlobalObject);
    if (!UsableGlobal()) return;
    RValue* cell = GlobalObject->FindOrAddOwnSlot(id);
    if (cell == nullptr) return;
    // Taken before the write, since the cell's own flags are to outlast whatever the new value
    // brings. A cell that was unset gets 7 instead, which includes the bit 2 that
    // Variable_Global_DeleteInScope asks for.
    uint32_t flags = cell->flags;
    bool wasUnset = RValue_IsUnset(cell);
    Array_SetElement(cell, value, reinterpret_cast<CInstance*>(GlobalObject), arrayIndex);
    cell->flags = wasUnset ? 7u : flags;
}

bool Variable_Global_Get(int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow) {
    if (!UsableGlobal()) return false;
    // Even a plain read adds the slot when the global has none.
    RValue* cell = GlobalObject->FindOrAddOwnSlot(id);
    if (cell == nullptr) return false;
    // Writing into an element needs an array, so any other value is dropped: a global that held 5
    // becomes a new array.
    if (forWrite && !RValue_IsArray(cell)) {
        RValue_Free(cell);
        RValue_InitArray(cell, Array_Create());
        if (cell->arr != nullptr) GC_WriteBarrier(GlobalObject, cell->arr->thing);
    }
    CurrentVariableOwner = GlobalObject;
    bool ok = Array_AccessElement(out, cell, reinterpret_cast<CInstance*>(GlobalObject), arrayIndex, forWrite, grow);
    // Set to null, not to its earlier value as Variable_Read does.
    CurrentVariableOwner = nullptr;
    // A global without a value may be the name of a function. The result is then a method object
    // for it, and true whatever the access returned.
    if (RValue_IsUnset(out)) {
        int32_t function = -1;
        if (Code_FindFunctionId(Variable_GetName(vm::SCOPE_GLOBAL, id), &function)) {
            RValue_NewMethodObject(out, function);
            return true;
        }
    }
    return ok;
}

void Variable_Global_SetInScope(int32_t id, int32_t arrayIndex, RValue* value) {
    // The global scope chain holds the global object alone.
    Variable_Global_Set(id, arrayIndex, value);
}

// True means that nothing is left to delete, also when the global or element was never there.
// False means that it exists but lacks flag bit 2.
bool Variable_Global_DeleteInScope(int32_t id, int32_t arrayIndex) {
    if (!UsableGlobal()) return true;
    RValue* cell = ZZObjectBase::FindOwnSlot(GlobalObject, id);
    if (cell == nullptr) return true;
    RValue* element = cell;
    // For an element, its own flags decide below, not those of the cell that holds the array.
    if (arrayIndex != NO_INDEX) {
        element = Array_ElementPtr(cell, arrayIndex);
        if (element == nullptr) return true;
    }
    if (RValue_IsUnset(element)) return true;
    if ((element->flags & 2u) == 0) return false;
    RValue_Free(element);
    RValue_InitUnset(element);
    return true;
}

void RValue_DebugPrint(tagIConsole* console, const RValue* value) {
    switch (RValue_Kind(value)) {
    case KIND_NUMBER: {
        double rounded = std::nearbyint(value->real);
        // Whole numbers print without a fraction: 3.0 gives 3 and 2.5 gives 2.500000.
        if (rounded == value->real) console->Output("%d", static_cast<int>(rounded));
        else console->Output("%f", value->real);
        break;
    }
    case KIND_STRING: console->Output("\"%s\"", SharedString_Text(value->str)); break;
    case KIND_ARRAY: {
        console->Output("{ ");
        RValueArray* array = value->arr;
        int32_t length = array != nullptr ? array->length : 0;
        // At most 30 items are printed, nested arrays by recursion with the same limit each; an
        // array of 31 shows 30 and then the dots.
        int32_t shown = length > 30 ? 30 : length;
        for (int32_t i = 0; i < shown; ++i) {
            if (i > 0) console->Output(" ,");
            RValue_DebugPrint(console, &array->items[i]);
        }
        if (length > 30) console->Output(" ... ");
        console->Output(" }");
        break;
    }
    case KIND_PTR: console->Output("%p", value->ptr); break;
    case KIND_UNDEFINED: console->Output("undefined"); break;
    case KIND_OBJECT: console->Output("[[Object %p]]", static_cast<void*>(value->obj)); break;
    case KIND_INT32:
    // Only the low 32 bits of the value are printed.
    case KIND_REF: console->Output("%d", static_cast<int32_t>(value->v64)); break;
    case KIND_INT64: console->Output("%ld", static_cast<long>(value->v64)); break;
    case KIND_BOOL: console->Output(value->real != 0.0 ? "true" : "false"); break;
    case KIND_ITERATOR: console->Output("iterator"); break;
    case KIND_UNSET: console->Output("unset"); break;
    default: console->Output("UNKNOWN TYPE!!!"); break;
    }
}
