/*
 * Turns function ids and callee values into method objects, calls them from native code, and maps
 * a method back to its id. An id goes through a validity check, then a map of methods already
 * made, and on a miss a new object is bound to a script or a built-in routine. That map and the
 * shared prototype are file-level state: both are built on first use, and the reset functions drop
 * them. Two member ids, for "length" and "[[BoundArgs]]", are cached beside the slot-name version
 * they were looked up under.
 */
#include "Files/Code/Code_Method.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Code/VM.h"
#include "Files/Code/VM_FusedOperands.h"
#include "Files/Code/VM_KeyMap.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Script/Script_Main.h"
#include "Platform/MemoryManager.h"

namespace {

VMKeyMap* s_methods = nullptr;
ZZObjectBase* s_prototype = nullptr;

// The id picks the table: from FUNCTION_ID_SCRIPT_BASE up it is a script index plus the base, so
// with base 100000 the id 100003 means script 3; below that it indexes the built-ins. When the
// entry is missing, false is returned before anything is written to the method.
bool Bind(CScriptRef* method, int32_t id) {
    if (id >= FUNCTION_ID_SCRIPT_BASE) {
        CScript* script = Script_Get(id - FUNCTION_ID_SCRIPT_BASE);
        if (script == nullptr) return false;
        Method_BindScript(method, script);
        return true;
    }
    BuiltinFunctionEntry* entry = Builtin_Entry(id);
    if (entry == nullptr) return false;
    method->routine = entry->routine;
    method->routineArgCount = entry->argCount;
    return true;
}

} // namespace

void Method_BindScript(CScriptRef* method, CScript* script) {
    method->script = script;
    method->className = "method";
    // The script, its code and every method of it share one statics object:
    // it holds the function's static variables and is the prototype of the
    // objects the function constructs.
    ZZObjectBase* statics = script->statics;
    // The script's own statics win, then those of its code, and only then is a new object made.
    // The choice is written back to both, so a later bind finds the same object and static
    // variables keep their values.
    if (statics == nullptr && script->code != nullptr) statics = script->code->statics;
    if (statics == nullptr) {
        statics = Code_CreateStaticsObject();
        statics->className = script->name;
    }
    script->statics = statics;
    if (script->code != nullptr) script->code->statics = statics;
    method->constructPrototype = statics;
    GC_WriteBarrier(method, statics);
    // A script flagged for static variables is a constructor.
    if (script->codeIndex < 0) method->flags |= OBJFLAG_CONSTRUCTIBLE;
    else method->flags &= ~OBJFLAG_CONSTRUCTIBLE;
}

CScriptRef* Method_ResolveCallee(const RValue* callee) {
    // An object that is not a method gives null without a report, while an id that names no
    // function is reported below.
    if (RValue_IsObject(callee)) return IsMethodObject(callee->obj) ? AsMethod(callee->obj) : nullptr;
    if (!RValue_NamesFunctionId(callee)) return nullptr;
    int32_t id = RValue_ToInt32(callee);
    if (Method_IsValidFunctionId(id)) return Method_ForFunctionId(id);
    RuntimeError_Report("attempting to call invalid function with script index %d", id);
    return nullptr;
}

bool Method_IsValidFunctionId(int32_t id) {
    if (id < 0) return false;
    if (id < Builtin_Count()) return true;
    // Ids between the last built-in and the script base name nothing, and neither does a script
    // index whose entry is null.
    return id >= FUNCTION_ID_SCRIPT_BASE && Script_Get(id - FUNCTION_ID_SCRIPT_BASE) != nullptr;
}

CScriptRef* Method_ForFunctionId(int32_t id) {
    if (s_methods == nullptr) s_methods = new VMKeyMap(16);
    void* found = nullptr;
    // The cast through uint32_t keeps a negative id from being sign-extended: -1 becomes the key
    // 0xFFFFFFFF, not 64 set bits.
    auto key = static_cast<uint64_t>(static_cast<uint32_t>(id));
    if (s_methods->Find(key, &found)) return static_cast<CScriptRef*>(found);
    RValue value;
    RValue_NewMethodObject(&value);
    CScriptRef* method = AsMethod(value.obj);
    // A failed bind is not put in the map, so the same id is tried afresh next time.
    if (!Bind(method, id)) return nullptr;
    // The map holds a plain pointer, so the method is made a root for as long as later calls may
    // be handed it.
    GCRootContainer_Add(method);
    s_methods->Insert(key, method);
    return method;
}

// Makes a fresh object on every call, neither cached nor rooted here, unlike the shared one from
// Method_ForFunctionId.
void RValue_NewMethodObject(RValue* value, int32_t functionId) {
    RValue_NewMethodObject(value);
    value->flags = 0;
    Bind(AsMethod(value->obj), functionId);
}

void Method_ToString(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    ZZObjectBase* object = ObjectOf(self);
    const char* name = nullptr;
    if (IsMethodObject(object)) {
        CScriptRef* method = AsMethod(object);
        if (method->script != nullptr && method->script->name != nullptr) {
            name = method->script->name;
            // Drops the 11 characters of the prefix: "qxn_Script_jump" prints as "function jump".
            // A name that is only the prefix becomes empty and prints as plain "function".
            if (std::strncmp(name, "qxn_Script_", 11) == 0) name += 11;
        }
    }
    char text[1024];
    if (name != nullptr && *name != '\0') std::snprintf(text, sizeof text, "function %s", name);
    else std::snprintf(text, sizeof text, "function");
    RValue_AssignString(&result, text);
}

bool RValue_IsCallable(const RValue* value) {
    if (value->kind == KIND_OBJECT) return IsMethodObject(value->obj);
    // Checks the id itself instead of using Method_ResolveCallee, which would report a bad id and
    // create a method object for a good one.
    if (!RValue_NamesFunctionId(value)) return false;
    ErrorProbe probe;
    return Method_IsValidFunctionId(RValue_ToInt32(value));
}

RValue* Method_CallValue(CInstance* self, CInstance* other, RValue* result, int argc, const RValue* callee,
                         RValue** args) {
    CScriptRef* method = Method_ResolveCallee(callee);
    if (method == nullptr) {
        RuntimeError_Report("argument is not a method, unable to call");
        return result;
    }
    RValue_Free(result);
    if (method->pointerRoutine != nullptr) {
        // A bound self replaces the caller's self, but other is passed on unchanged. This path
        // hands over the caller's argument array directly, without copies.
        CInstance* target = RValue_IsObject(&method->boundSelf) && method->boundSelf.obj != nullptr
                                ? AsInstance(method->boundSelf.obj)
                                : self;
        method->pointerRoutine(target, other, result, argc, args);
        return result;
    }
    // A few arguments are copied on the native stack, more into a block of
    // their own: a callback run for every item of an array allocates nothing.
    // The copies are held by no object, so the write barrier is told nothing.
    constexpr int kCopiedInPlace = 8;
    RValue inPlace[kCopiedInPlace];
    RValue* copies = inPlace;
    // Eight arguments still fit in place; the ninth moves all of them to the allocated block. The
    // same test decides below whether there is a block to free.
    if (argc > kCopiedInPlace) {
        copies = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * argc, __FILE__, __LINE__, false));
        if (copies == nullptr) return result;
    }
    for (int i = 0; i < argc; ++i) RValue_CopyIntoUnheld(&copies[i], args[i]);
    Method_Invoke(self, other, result, method, argc, argc > 0 ? copies : nullptr);
    for (int i = 0; i < argc; ++i) RValue_Free(&copies[i]);
    if (argc > kCopiedInPlace) MemoryManager::Free(copies);
    return result;
}

int32_t g_MethodLengthId = -1;
// Starts at a version meant to match no real one, so the first use looks the name up. The id alone
// could not show this, since -1 is also the answer for a name nobody uses.
uint64_t g_MethodLengthVersion = UINT64_MAX;

double Method_LengthLookUp(CScriptRef* method) {
    uint64_t version = Variable_SlotNamesVersion();
    if (version != g_MethodLengthVersion) {
        g_MethodLengthId = Variable_FindSlotId("length");
        // The hash must change together with the id, because the inline readers in the header
        // trust both once the version matches.
        g_MethodLengthHash = ObjectMemberMap::HashOf(g_MethodLengthId);
        g_MethodLengthVersion = version;
    }
    int32_t lengthId = g_MethodLengthId;
    if (lengthId < 0) return 0.0;
    RValue* length = nullptr;
    if (method->slots != nullptr) {
        // A slot array too short for the id leaves the pointer null, and FindOrAddOwnSlot below
        // then supplies the cell.
        if (static_cast<uint32_t>(lengthId) < method->slotCapacity) length = &method->slots[lengthId];
    } else {
        // Found in place after the first call, which adds the member.
        length = VM_MemberCell(method, lengthId);
    }
    if (length == nullptr) length = method->FindOrAddOwnSlot(lengthId);
    return length != nullptr ? length->real : 0.0;
}

int32_t g_MethodBoundArgsId = -1;
uint64_t g_MethodBoundArgsVersion = UINT64_MAX;

RValue* Method_BoundArgsMemberLookUp(CScriptRef* method) {
    uint64_t version = Variable_SlotNamesVersion();
    if (version != g_MethodBoundArgsVersion) {
        g_MethodBoundArgsId = Variable_FindSlotId("[[BoundArgs]]");
        g_MethodBoundArgsVersion = version;
    }
    // Only searches: unlike the "length" look-up, a missing member is not added.
    return g_MethodBoundArgsId < 0 ? nullptr : method->FindMemberById(g_MethodBoundArgsId);
}

bool Method_FromFunctionId(RValue* out, int32_t id) {
    // Checking first avoids allocating a method for a bad id. On failure the output is left
    // untouched; on success it is overwritten without releasing what it held.
    CScriptRef* method = Method_IsValidFunctionId(id) ? Method_ForFunctionId(id) : nullptr;
    if (method == nullptr) return false;
    out->obj = method;
    out->flags = 0;
    out->kind = KIND_OBJECT;
    return true;
}

ZZObjectBase* Method_GetPrototype() {
    if (s_prototype == nullptr) {
        s_prototype = ZZObjectBase::Alloc(0, KIND_UNSET, OBJKIND_PROTOTYPE, false);
        s_prototype->className = "[[Method]]";
        s_prototype->getOwnProperty = JS_Object_GetOwnProperty;
        // Rooted before the toString function is created, so the prototype is already held during
        // that allocation.
        GCRootContainer_Add(s_prototype);
        ZZObjectBase* toString = JS_CreateNativeFunction(Method_ToString, 0, false);
        if (RValue* cell = s_prototype->GetOrAddMember("toString")) {
            cell->obj = toString;
            cell->flags = 6;
            cell->kind = KIND_OBJECT;
            GC_WriteBarrier(s_prototype, toString);
        }
    }
    return s_prototype;
}

void Method_ResetPrototype() {
    if (s_prototype != nullptr) GCRootContainer_Remove(s_prototype);
    s_prototype = nullptr;
}

void Method_ResetCaches() {
    // Deletes the map alone; the methods it pointed to are neither freed nor unrooted here, so
    // this belongs after the game's objects are gone.
    delete s_methods;
    s_methods = nullptr;
    s_prototype = nullptr;
}

int32_t Method_GetIndex(CScriptRef* method) {
    CScript* script = method->script;
    if (script == nullptr && method->routine != nullptr) {
        script = Script_FindByRoutine(reinterpret_cast<void*>(method->routine));
    }
    if (script != nullptr) {
        for (int32_t i = Script_Count() - 1; i >= 0; --i) {
            CScript* candidate = Script_Get(i);
            if (candidate == nullptr) continue;
            // A script with code matches by identity, one without by its compiled routine. The
            // walk runs downwards, so the highest matching index wins.
            bool match = candidate->code != nullptr
                             ? candidate == method->script
                             : candidate->compiledRoutine != nullptr &&
                                   candidate->compiledRoutine == reinterpret_cast<void*>(method->routine);
            if (match) return FUNCTION_ID_SCRIPT_BASE + i;
        }
        return -1;
    }
    for (int32_t i = Builtin_Count() - 1; i >= 0; --i) {
        BuiltinFunctionEntry* entry = Builtin_Entry(i);
        // Built-ins sharing a routine cannot be told apart: if entries 12 and 40 have the same
        // one, a method made for 12 gives 40.
        if (entry != nullptr && method->routine != nullptr && entry->routine == method->routine) return i;
    }
    return -1;
}
