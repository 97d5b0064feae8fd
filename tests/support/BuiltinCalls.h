#pragma once
// Calling a registered built-in from a test as the VM calls it: found by
// name, called through the one built-in call path (CurrentBuiltin set, so
// its messages start with its name; a short call handed undefined values up
// to the registered count), and the message of the last error it reported.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Run/Run.h"

// The result of the call; undefined, with the test failed, when no built-in
// has the name.
inline RValue CallBuiltinNamed(const char* name, int argc, RValue* args, CInstance* self = nullptr,
                               CInstance* other = nullptr) {
    RValue result;
    RValue_InitUndefined(&result);
    const int32_t id = Builtin_FindId(name);
    EXPECT_GE(id, 0) << name;
    if (id < 0) return result;
    Builtin_Call(Builtin_Entry(id), result, self, other, argc, args);
    return result;
}

// A shown error is fatal and would silence the next ones: cleared before a
// call whose own report the test reads.
inline void ClearShownError() {
    Error_SetLastText(nullptr);
    FatalAbort = false;
    PendingRoom = PENDING_ROOM_NONE;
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
