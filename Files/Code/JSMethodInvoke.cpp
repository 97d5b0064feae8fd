// Calling method objects from native code: the bound self, script code with
// its locals and arguments extended to the declared "length", native
// routines, and accessor getters and setters.
#include <cstring>

#include "Files/Base/Profiler.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM.h"
#include "Files/Script/Script_Class.h"
#include "Platform/MemoryManager.h"

namespace {
// The steps of InvokeResolved for a method without a script.
[[gnu::noinline]] int InvokeNative(CInstance* self, CInstance* other, RValue* result, CScriptRef* method, int argc,
                                   RValue* args) {
    if (method->routine) {
        GCTempRoot root(ObjectOf(self));
        RValue* callArgs = args;
        RValue empty;
        if (!callArgs) {
            RValue_InitUndefined(&empty);
            callArgs = &empty;
        }
        Builtin_CallRoutine(method->routine, method->routineArgCount, *result, self, other, argc, callArgs);
    } else if (method->pointerRoutine) {
        GCTempRoot root(ObjectOf(self));
        RValue* none = nullptr;
        RValue** pointers = argc > 0 ? static_cast<RValue**>(
                                           MemoryManager::Alloc(sizeof(RValue*) * argc, __FILE__, __LINE__, false))
                                     : &none;
        if (!pointers) return JS_ThrowPending() ? JS_EXCEPTION : JS_OK;
        for (int i = 0; i < argc; ++i) pointers[i] = &args[i];
        method->pointerRoutine(self, other, result, argc, pointers);
        if (argc > 0) MemoryManager::Free(pointers);
    }
    return JS_ThrowPending() ? JS_EXCEPTION : JS_OK;
}

// RunScript for a call with a locals object of its own (leading on
// to captured locals, or outliving the call) or arguments to extend to the
// method's "length" (`length`, when beyond them).
[[gnu::noinline]] void RunScriptWithOwnState(CScriptRef* method, CCode* code, CInstance* self, CInstance* other,
                                             RValue* result, int argc, RValue* args, double length) {
    ZZObjectBase* locals = nullptr;
    if (RValue_IsObject(&method->captured) || (code->codeFlags & CODEFLAG_KEEPS_LOCALS) != 0) {
        locals = Locals_Create(static_cast<int32_t>(Variable_LocalSlotCount()));
        if (locals != nullptr && RValue_IsObject(&method->captured)) locals->prev = method->captured.obj;
    }
    if (length > argc && length < 65536.0) {
        int32_t count = static_cast<int32_t>(length);
        auto* extended = static_cast<RValue*>(MemoryManager::Alloc(sizeof(RValue) * count, __FILE__, __LINE__, true));
        if (extended != nullptr) {
            if (argc > 0) std::memcpy(extended, args, sizeof(RValue) * static_cast<uint32_t>(argc));
            for (int32_t i = argc; i < count; ++i) RValue_InitUndefined(&extended[i]);
            VM_ExecuteCode(code, self, other, result, locals, count, extended);
            // The caller keeps its own arguments; the callee's copies of them go back.
            if (argc > 0) std::memcpy(args, extended, sizeof(RValue) * static_cast<uint32_t>(argc));
            for (int32_t i = argc; i < count; ++i) RValue_Free(&extended[i]);
            MemoryManager::Free(extended);
        }
    } else {
        VM_ExecuteCode(code, self, other, result, locals, argc, args);
    }
    if (locals != nullptr && (code->codeFlags & CODEFLAG_KEEPS_LOCALS) == 0) Locals_Free(locals);
}

// Runs a script method's code with the arguments, extended to the method's
// "length" when asked, and the locals its call needs.
[[gnu::always_inline]] inline void RunScript(CScriptRef* method, CInstance* self, CInstance* other, RValue* result,
                                             int argc, RValue* args, bool extendToLength) {
    CCode* code = method->script != nullptr ? method->script->code : nullptr;
    if (code == nullptr) return;
    // Locals that lead on to captured ones, or that outlive the call, are the
    // call's own object; every other call runs with its unit's shared one,
    // which the entry takes as it takes an event's (no script can tell the
    // two apart, and a constructor or callback run for every item does not
    // make and free an object each time). The common call, with neither
    // and no arguments to add, goes straight on to the entry.
    ProfilerSection section(Profiler::KIND_CODE, static_cast<uint32_t>(code->index));
    double length = extendToLength ? Method_Length(method) : 0.0;
    if (__builtin_expect(RValue_IsObject(&method->captured) || (code->codeFlags & CODEFLAG_KEEPS_LOCALS) != 0 ||
                             (length > argc && length < 65536.0),
                         0)) {
        RunScriptWithOwnState(method, code, self, other, result, argc, args, length);
        return;
    }
    VM_ExecuteCode(code, self, other, result, nullptr, argc, args);
}

// Steps shared by calls and accessors once self is decided. A script, the
// callback's common case, runs without the native routines' temporary roots
// and pointer arrays around it.
[[gnu::always_inline]] inline int InvokeResolved(CInstance* self, CInstance* other, RValue* result,
                                                 CScriptRef* method, int argc, RValue* args, bool extendToLength) {
    if (method->script == nullptr) return InvokeNative(self, other, result, method, argc, args);
    RunScript(method, self, other, result, argc, args, extendToLength);
    return JS_ThrowPending() ? JS_EXCEPTION : JS_OK;
}

ZZObjectBase* AccessorPart(const RValue* accessor, int32_t member) {
    if (!JS_IsAccessorValue(accessor)) return nullptr;
    RValue* cell = ZZObjectBase::FindOwnSlot(accessor->obj, member);
    if (!cell || RValue_Kind(cell) != KIND_ACCESSOR) return nullptr;
    return IsMethodObject(cell->obj) ? cell->obj : nullptr;
}

// Method_Invoke once the object is known to be a method: in line in the
// callers that know it, the callbacks' way among them.
[[gnu::always_inline]] inline int InvokeMethod(CInstance* self, CInstance* other, RValue* result, CScriptRef* method,
                                               int argc, RValue* args) {
    if (RValue_IsObject(&method->boundSelf) && method->boundSelf.obj) self = AsInstance(method->boundSelf.obj);
    return InvokeResolved(self, other, result, method, argc, args, true);
}
}  // namespace

int Method_Invoke(CInstance* self, CInstance* other, RValue* result, ZZObjectBase* object, int argc, RValue* args) {
    if (!IsMethodObject(object)) return JS_ThrowPending() ? JS_EXCEPTION : JS_OK;
    return InvokeMethod(self, other, result, AsMethod(object), argc, args);
}

int Method_CallWithSelfOther(CInstance* self, CInstance* other, RValue* result, const RValue* value, int argc,
                             RValue* args) {
    if (!RValue_IsObject(value) || !IsMethodObject(value->obj)) return JS_NOT_CONVERTIBLE;
    return InvokeMethod(self, other, result, AsMethod(value->obj), argc, args);
}

int Method_Call(ZZObjectBase* object, RValue* result, const RValue* method, int argc, RValue* args) {
    return Method_CallWithSelfOther(AsInstance(object), AsInstance(object), result, method, argc, args);
}

int JS_Accessor_CallGetter(ZZObjectBase* object, RValue* result, const RValue* accessor) {
    ZZObjectBase* getter = AccessorPart(accessor, 0);
    if (!getter) {
        RValue_InitUndefined(result);
        return JS_OK;
    }
    RValue_InitUndefined(result);
    return InvokeResolved(AsInstance(object), AsInstance(object), result, AsMethod(getter), 0, nullptr, false);
}

int JS_Accessor_CallSetter(ZZObjectBase* object, RValue* value, const RValue* accessor) {
    ZZObjectBase* setter = AccessorPart(accessor, 1);
    if (!setter) return JS_OK;
    RValue argument;
    RValue_CopyInto(&argument, value);
    RValue ignored;
    RValue_InitUndefined(&ignored);
    int code = InvokeResolved(AsInstance(object), AsInstance(object), &ignored, AsMethod(setter), 1, &argument, false);
    RValue_Free(&ignored);
    RValue_Free(&argument);
    return code;
}
