#pragma once
// Helpers of the type, method, variable, date, speed and JSON tests: the
// built-ins registered once, calls made the way the VM makes them, the
// message of the last reported error, and values released at scope end.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/JSBuiltins.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Run/Run.h"
#include "Quoxel.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/ValueMakers.h"

namespace coreb_test {

inline void RegisterOnce() {
    MarkMainThread();
    if (Builtin_FindId("json_parse") >= 0) return;
    JSRuntime_RegisterBuiltins();
    TypeTests_RegisterBuiltins();
    WeakRef_RegisterBuiltins();
    InitMiscFunctions();
    Json_RegisterBuiltins();
}

// An owned value, released when the scope ends.
struct Value {
    RValue v;
    Value() { RValue_InitUndefined(&v); }
    ~Value() { RValue_Free(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    RValue* operator->() { return &v; }
    std::string Text() const { return RValue_IsString(&v) && v.str ? SharedString_Text(v.str) : "<not a string>"; }
};


// Clears what earlier reports left so that the next one is recorded.
inline void ResetErrors() {
    FatalAbort = false;
    SuppressErrors = false;
    ErrorRaised = false;
    PendingRoom = -1;
    Error_SetCodeLoaded(false);
    Error_SetLastText(nullptr);
    Error_SetOccurred(false);
}

// The message of the last report (its last line), "" when none; then reset.
inline std::string TakeError() {
    std::string text = Error_Occurred() && Error_LastText() ? SharedString_Text(Error_LastText()) : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    size_t cut = text.rfind('\n');
    if (cut != std::string::npos) text = text.substr(cut + 1);
    ResetErrors();
    return text;
}

// Calls a registered built-in by name as the VM does; the result
// goes into out (released first).
inline void Call(const char* name, RValue* out, int argc, RValue* args, CInstance* self = nullptr) {
    RValue_Free(out);
    CallBuiltinNamedInto(*out, name, argc, args, self, self);
}

class CoreLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnce();
        ResetErrors();
    }
    void TearDown() override { ResetErrors(); }
};

}  // namespace coreb_test
