#pragma once
// Helpers of the object-model tests: calling internal built-ins by name,
// reading the last reported error, and values released at scope end.
#include <cstring>
#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"

namespace objmodel_test {

struct Value {
    RValue v;
    Value() { RValue_InitUndefined(&v); }
    explicit Value(double d) { RValue_InitReal(&v, d); }
    explicit Value(const char* s) {
        RValue_InitString(&v, s);
        v.flags = 0;
    }
    ~Value() { RValue_Free(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    RValue* operator&() { return &v; }
    uint32_t Kind() const { return v.kind & KIND_MASK; }
    std::string Text() const { return SharedString_Text(v.str); }
};

inline BuiltinRoutine Routine(const char* name) {
    for (int32_t i = 0; i < Builtin_Count(); ++i) {
        BuiltinFunctionEntry* e = Builtin_Entry(i);
        if (e && std::strcmp(e->name, name) == 0) return e->routine;
    }
    return nullptr;
}

// Calls a built-in with self and other null.
inline void Call(const char* name, RValue* result, int argc, RValue* args, CInstance* self = nullptr) {
    BuiltinRoutine routine = Routine(name);
    ASSERT_NE(routine, nullptr) << name;
    routine(*result, self, self, argc, args);
}

// Clears what earlier reports left so that the next one is recorded.
inline void ResetErrors() {
    FatalAbort = false;
    Error_SetLastText(nullptr);
}

inline std::string LastError() {
    SharedString* s = Error_LastText();
    return s ? SharedString_Text(s) : "";
}

// A member value of an object (raw, borrowed).
inline RValue Member(ZZObjectBase* object, const char* name) {
    RValue out;
    JS_GetProperty(object, &out, name);
    return out;
}

}  // namespace objmodel_test
