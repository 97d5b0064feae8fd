#pragma once
// Calling a registered built-in from a test as the VM calls it: found by
// name, called through the one built-in call path (CurrentBuiltin set, so
// its messages start with its name; a short call handed undefined values up
// to the registered count), and the message of the last error it reported.
// Tests call built-ins by name through these, not through wrappers of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Run/Run.h"

// Calls the built-in into result as the caller left it (a built-in that
// sets no result leaves that value); false, with the test failed, when no
// built-in has the name.
inline bool CallBuiltinNamedInto(RValue& result, const char* name, int argc, RValue* args, CInstance* self = nullptr,
                                 CInstance* other = nullptr) {
    const int32_t id = Builtin_FindId(name);
    EXPECT_GE(id, 0) << name;
    if (id < 0) return false;
    Builtin_Call(Builtin_Entry(id), result, self, other, argc, args);
    return true;
}

// The result of the call; undefined, with the test failed, when no built-in
// has the name.
inline RValue CallBuiltinNamed(const char* name, int argc, RValue* args, CInstance* self = nullptr,
                               CInstance* other = nullptr) {
    RValue result;
    RValue_InitUndefined(&result);
    CallBuiltinNamedInto(result, name, argc, args, self, other);
    return result;
}

// A shown error is fatal and would silence the next ones: cleared before a
// call whose own report the test reads.
inline void ClearShownError() {
    Error_SetLastText(nullptr);
    FatalAbort = false;
    PendingRoom = PENDING_ROOM_NONE;
}

// What a call with its arguments given as a list does beside the call.
struct BuiltinCallOptions {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // ClearShownError before the call, for a test that reads the call's own report.
    bool clearShownError = false;
    // The arguments are the call's own: freed after it (also when no built-in has the name).
    bool freeArgs = false;
};

// The same with the arguments as a list: CallBuiltinNamed("abs", {Real(-2)}).
// The built-in sees the list's values (raw, as the VM passes its stack).
inline RValue CallBuiltinNamed(const char* name, std::vector<RValue> args, const BuiltinCallOptions& options = {}) {
    if (options.clearShownError) ClearShownError();
    RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.empty() ? nullptr : args.data(),
                                     options.self, options.other);
    if (options.freeArgs)
        for (RValue& arg : args) RValue_Free(&arg);
    return result;
}

// The message of the last error shown: the last line of its text ("" for none).
inline std::string LastErrorMessage() {
    const SharedString* text = Error_LastText();
    if (text == nullptr) return "";
    std::string all = SharedString_Text(text);
    while (!all.empty() && all.back() == '\n') all.pop_back();
    const size_t cut = all.rfind('\n');
    return cut == std::string::npos ? all : all.substr(cut + 1);
}
