/*
 * Keeps the table of built-in variables and sends the reads and writes of object members either to
 * a built-in's accessors or to the object's slots. Registration appends, so a variable's id is its
 * place in the order of registration, and the instance variables have to be in before
 * Variable_BuiltIn_BeginGlobals records where they end. Variable_Read and Variable_Write use that
 * boundary to choose the route. A read that misses on the object goes on along its prototypes,
 * while a write first passes the rollback checks.
 */
#include "Files/Variable/Variable_BuiltIn.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/GCHooks.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM_NameMap.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Linux/Dialog.h"
#include "Platform/MemoryManager.h"

BuiltinVariableEntry g_BuiltinVariables[BUILTIN_VARIABLE_MAX];
int32_t g_BuiltinVariableCount = 0;
int32_t g_BuiltinInstanceVariableCount = 0;
bool g_RollbackSessionRunning = false;
int32_t g_RollbackReadOnlyDepth = 0;
char g_RollbackReadOnlyReason[256] = "No error";

namespace {

// Null until Init or a first registration makes it, and null again after Free, when
// Variable_BuiltIn_Find answers -1.
VMNameMap* s_builtinNames = nullptr;

bool IsInstance(const ZZObjectBase* object) { return object != nullptr && object->objectKind == OBJKIND_INSTANCE; }

// With 120 instance variables, id 119 passes and id 120 does not. The table holds at most 500
// entries, so the count is the tighter bound.
bool IsInstanceBuiltin(int32_t id) { return id >= 0 && id <= BUILTIN_VARIABLE_ID_LIMIT && id < g_BuiltinInstanceVariableCount; }


// The object holding the static variables of the function being executed.
ZZObjectBase* RunningStatics();

} // namespace

// Can run again: the old map and names are released and both counts return to 0 first, because
// registration appends at the current count.
void Variable_BuiltIn_Init() {
    delete s_builtinNames;
    s_builtinNames = new VMNameMap(false);
    for (auto& entry : g_BuiltinVariables) {
        MemoryManager::Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    g_BuiltinVariableCount = 0;
    g_BuiltinInstanceVariableCount = 0;
    // These three steps depend on their order. The boundary is the count at the moment of the
    // middle call, so an instance variable registered after it would be looked up in slots instead
    // of through its getter.
    Variable_RegisterInstanceBuiltins();
    Variable_BuiltIn_BeginGlobals();
    Variable_RegisterGlobalBuiltins();
}

// The arguments are numbered again whenever this or Variable_BuiltIn_Free has moved the boundary,
// so the call comes after the new count is stored.
void Variable_BuiltIn_BeginGlobals() {
    g_BuiltinInstanceVariableCount = g_BuiltinVariableCount;
    VMBuffer_NumberArguments();
}

void Variable_BuiltIn_Register(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    // A full table reports and drops the variable, leaving the count as it was, which is how
    // Variable_BuiltIn_RegisterNumber notices.
    if (g_BuiltinVariableCount >= BUILTIN_VARIABLE_MAX) {
        ShowMessage("INTERNAL ERROR: Adding too many variables");
        return;
    }
    BuiltinVariableEntry& entry = g_BuiltinVariables[g_BuiltinVariableCount];
    MemoryManager::Free(entry.name);
    entry.name = MemoryManager_StrDup(name);
    entry.getter = getter;
    entry.setter = setter;
    entry.canSet = setter != nullptr;
    // Cleared for an ordinary variable; Variable_BuiltIn_RegisterNumber fills both in after this
    // returns.
    entry.numberField = nullptr;
    entry.setNumber = nullptr;
    if (s_builtinNames == nullptr) s_builtinNames = new VMNameMap(false);
    s_builtinNames->Insert(name, g_BuiltinVariableCount);
    ++g_BuiltinVariableCount;
}

void Variable_BuiltIn_RegisterNumber(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                                     float CInstance::*field, BuiltinNumberSetter setNumber) {
    int32_t index = g_BuiltinVariableCount;
    Variable_BuiltIn_Register(name, getter, setter);
    // An unmoved count means the table was full. Without this return, index would be 500 and the
    // two lines below would write past the last entry, 499.
    if (g_BuiltinVariableCount == index) return;
    g_BuiltinVariables[index].numberField = field;
    g_BuiltinVariables[index].setNumber = setNumber;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    if (s_builtinNames == nullptr || name == nullptr) return -1;
    return s_builtinNames->FindByHash(name);
}

const char* Variable_BuiltIn_GetName(int32_t index) {
    if (index < 0 || index >= g_BuiltinVariableCount) return "<unknown built-in variable>";
    return g_BuiltinVariables[index].name;
}

// Sets out to unset before checking the index, so a refused index leaves no stale value there.
// Global built-ins are reached here too, unlike in Variable_Read.
bool Variable_BuiltIn_Get(CInstance* self, int32_t index, int32_t arrayIndex, RValue* out) {
    RValue_InitUnset(out);
    if (index < 0 || index >= g_BuiltinVariableCount) return false;
    return g_BuiltinVariables[index].getter(self, arrayIndex, out);
}

// A bad index and a variable without a setter both give false with no report; Variable_Write does
// report the second.
bool Variable_BuiltIn_Set(CInstance* self, int32_t index, int32_t arrayIndex, RValue* value) {
    if (index < 0 || index >= g_BuiltinVariableCount || g_BuiltinVariables[index].setter == nullptr) return false;
    return g_BuiltinVariables[index].setter(self, arrayIndex, value);
}

void Variable_BuiltIn_Free() {
    for (auto& entry : g_BuiltinVariables) {
        MemoryManager::Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    g_BuiltinVariableCount = 0;
    g_BuiltinInstanceVariableCount = 0;
    VMBuffer_NumberArguments();
    // The names go with their entries: a name left behind would give a
    // script member the id of a variable that no longer exists.
    delete s_builtinNames;
    s_builtinNames = nullptr;
    // The defined flags of the globals go as well, so no global counts as defined until they are
    // set up or marked again.
    Variable_Global_FreeDefinedFlags();
}

// Writes one name per line in id order and puts a star after those that have no setter.
void Variable_BuiltIn_DumpNames() {
    FILE* file = std::fopen("vnames.txt", "wt");
    if (file == nullptr) return;
    for (int32_t i = 0; i < g_BuiltinVariableCount; ++i) {
        std::fprintf(file, g_BuiltinVariables[i].canSet ? "%s\n" : "%s*\n", g_BuiltinVariables[i].name);
    }
    std::fclose(file);
}

bool Variable_Read(ZZObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow) {
    if (object == nullptr) return false;
    // The id alone does not make a built-in: on an object that is not an instance, the same id is
    // an ordinary slot.
    if (IsInstanceBuiltin(id) && IsInstance(object)) {
        return g_BuiltinVariables[id].getter(AsInstance(object), arrayIndex, out);
    }
    // Names the object whose slot is being used while the element is accessed. Every return below
    // has to put the saved value back.
    ZZObjectBase* saved = CurrentVariableOwner;
    CurrentVariableOwner = object;
    RValue* cell = ZZObjectBase::FindOwnSlot(object, id);
    if (cell == nullptr) {
        // An object without a prototype falls back to the statics of the running function; if
        // those are null too, the loop does not run.
        ZZObjectBase* proto = object->prototype != nullptr ? object->prototype : RunningStatics();
        // A prototype chain is never this long unless it loops.
        for (int hops = 0; proto != nullptr && hops < 100000; proto = proto->prototype, ++hops) {
            cell = ZZObjectBase::FindOwnSlot(proto, id);
            if (cell != nullptr) {
                CurrentVariableOwner = proto;
                break;
            }
        }
    }
    if (cell == nullptr) {
        if (!forWrite) {
            RValue_InitUnset(out);
            CurrentVariableOwner = saved;
            return false;
        }
        // A read made in order to write adds the missing member to the object itself, never to a
        // prototype, and gives it a new array for the element access to work on. A member already
        // found on a prototype is used where it is.
        cell = object->FindOrAddOwnSlot(id);
        if (cell == nullptr) {
            CurrentVariableOwner = saved;
            return false;
        }
        RValue_Free(cell);
        RValue_InitArray(cell, Array_Create());
        // The object now refers to a newly made array, which the collector must be told about.
        if (cell->arr != nullptr) GC_WriteBarrier(object, cell->arr->thing);
    }
    bool ok = Array_AccessElement(out, cell, AsInstance(object), arrayIndex, forWrite, grow);
    CurrentVariableOwner = saved;
    return ok;
}

bool Variable_Write(ZZObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value) {
    if (object == nullptr) return false;
    if (g_RollbackSessionRunning && IsInstance(object)) {
        CInstance* instance = AsCInstance(object);
        CObject* definition = instance->i_object;
        if (definition != nullptr && (definition->m_Flags & OBJFLAG_MANAGED) != 0) {
            const char* objectName = definition->m_pName != nullptr ? definition->m_pName : "";
            // A refused write is reported but returns true, as a completed one does, so the caller
            // cannot tell them apart by the result.
            if (g_RollbackReadOnlyDepth > 0) {
                RuntimeError_Report("Writing to variable '%s' in managed object '%s' which is read-only. %s",
                                    Variable_GetName(-1, id), objectName, g_RollbackReadOnlyReason);
                return true;
            }
            // Only a reference that leads to an existing unmanaged instance is refused. One whose
            // index finds no instance goes on to the normal write.
            if (RValue_IsRef(value) && RValue_RefIndexOf(value) >= 0) {
                CInstance* target = InstanceIdMap_Find(RValue_RefIndexOf(value));
                if (target != nullptr && (target->m_Instflags & INSTFLAG_MANAGED) == 0) {
                    const CObject* targetObject = target->i_object;
                    const char* targetName =
                        targetObject != nullptr && targetObject->m_pName ? targetObject->m_pName : "";
                    RuntimeError_Report(
                        "Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                        targetName, Variable_GetName(-1, id), objectName);
                    return true;
                }
            }
        }
    }
    if (IsInstanceBuiltin(id) && IsInstance(object)) {
        const BuiltinVariableEntry& entry = g_BuiltinVariables[id];
        if (entry.canSet) return entry.setter(AsInstance(object), arrayIndex, value);
        RuntimeError_Report("unable to set built in variable %s\n", entry.name);
        return false;
    }
    // Holds the object for the collector until the function ends, across the adding of a slot and
    // the element write.
    GCTempRoot root(object);
    // An id within the capacity indexes the slots directly: with capacity 16, id 12 is slots[12],
    // while id 20 goes through FindOwnSlot. The unsigned cast turns -1 into 4294967295, so a
    // negative id never indexes the array.
    RValue* cell = object->slots != nullptr && static_cast<uint32_t>(id) < object->slotCapacity
                       ? &object->slots[id]
                       : ZZObjectBase::FindOwnSlot(object, id);
    // Asked before a slot is added, so that an inherited property receives the value instead of
    // being hidden by a new member of the same id.
    if (cell == nullptr) cell = object->InheritedPropertyCell(id);
    if (cell == nullptr) cell = object->AddOwnSlot(id);
    if (cell == nullptr) return false;
    Array_SetElement(cell, value, AsInstance(object), arrayIndex);
    return true;
}

namespace {
// Null when no code is running, which ends the search in Variable_Read.
ZZObjectBase* RunningStatics() {
    VMExecFrame* frame = g_VMCurrentFrame;
    return frame != nullptr && frame->code != nullptr ? frame->code->statics : nullptr;
}
} // namespace
