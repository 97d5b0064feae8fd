#pragma once
// A callable value that a built-in calls for every item it walks, with the
// built-in's self and other. The common callback, a script method whose call
// needs no state of its own (no captured locals, no locals that outlive the
// call, no arguments added up to its "length"), runs through one
// VMRepeatedEntry kept for the whole walk; every other callable, and every method whose "length" only the
// look-up can read, goes the way of Method_CallWithSelfOther, which makes
// the same decisions. The method is looked at afresh on every call: a
// callback may bind it to another self (an instance made from the struct it
// was bound to).
#include "Files/Code/CScriptRef.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Script/Script_Class.h"

class MethodCallback {
public:
    MethodCallback(CInstance* self, CInstance* other, const RValue* callable)
        : m_self(self), m_other(other), m_callable(callable) {}

    // Calls with copies of at most three arguments (the caller's values are
    // not consumed); `result` (treated as empty) receives the value. False
    // once the call has thrown.
    // In line in the walks: a call of its own saved and restored registers
    // around every item's call.
    [[gnu::always_inline]] bool Call(RValue* result, int argc, const RValue* const* args) {
        RValue_InitUndefined(result);
        CInstance* self = m_self;
        if (CCode* code = PlainScript(argc, &self)) m_entry.Run(code, self, m_other, result, argc, args);
        else CallWithCopies(result, argc, args);
        return !JS_ThrowPending();
    }

private:
    // The code a call with `argc` arguments runs when the callable is a
    // script method that needs no state of its own, and in `self` the self
    // it runs with (the one it is bound to); null otherwise.
    [[gnu::always_inline]] CCode* PlainScript(int argc, CInstance** self) const {
        const RValue* value = m_callable;
        if (!RValue_IsObject(value) || !IsMethodObject(value->obj)) return nullptr;
        CScriptRef* method = AsMethod(value->obj);
        CCode* code = method->script != nullptr ? method->script->code : nullptr;
        if (code == nullptr || RValue_IsObject(&method->captured) || (code->codeFlags & CODEFLAG_KEEPS_LOCALS) != 0) {
            return nullptr;
        }
        double length;
        if (!(Method_LengthAloneInPlace(method, &length) || Method_LengthInPlace(method, &length)) ||
            (length > argc && length < 65536.0)) {
            return nullptr;
        }
        if (RValue_IsObject(&method->boundSelf) && method->boundSelf.obj) *self = AsInstance(method->boundSelf.obj);
        return code;
    }

    // Every other call: the callee gets copies it may change or release.
    // They live on this stack, held by no object, so the write barrier is
    // told nothing.
    [[gnu::noinline]] void CallWithCopies(RValue* result, int argc, const RValue* const* args) const {
        RValue copies[3];
        for (int i = 0; i < argc; ++i) RValue_CopyIntoUnheld(&copies[i], args[i]);
        struct Release {
            RValue* values;
            int count;
            ~Release() {
                for (int i = 0; i < count; ++i) RValue_Free(&values[i]);
            }
        } release{copies, argc};
        Method_CallWithSelfOther(m_self, m_other, result, m_callable, argc, copies);
    }

    CInstance* m_self;
    CInstance* m_other;
    const RValue* m_callable;
    VMRepeatedEntry m_entry;  // the plain script calls' entry
};
