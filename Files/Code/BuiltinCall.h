#pragma once
// The one way a built-in routine is called: the VM's calls, method values,
// native script entry and the callable getter all come here. A call with
// fewer arguments than the routine's registered count hands it undefined
// values past the pushed ones, so a routine reads arguments below its
// registered count without a test; argc stays the pushed count, so count
// messages stay exact. A routine registered with -1 gets nothing added.
#include <cstdint>

#include "Files/Code/Builtin.h"

// A call with fewer arguments than its routine's registered count.
struct BuiltinShortCall {
    BuiltinRoutine routine;
    int32_t registeredCount;
    CInstance* self;
    CInstance* other;
    int argc;
    RValue* args;
};
// The short call's way: the pushed arguments and undefined ones after them,
// copied raw (no reference taken or released) into storage of the call's
// own. It takes its call as one record, so that the common way keeps the
// registers a call of the routine alone would use.
[[gnu::noinline, gnu::cold]] void Builtin_CallPadded(RValue& result, const BuiltinShortCall& call);

// Calls a routine of the built-in signature that takes `registeredCount`
// arguments (-1: any). A call with enough arguments costs one compare more
// than calling the routine itself.
[[gnu::always_inline]] inline void Builtin_CallRoutine(BuiltinRoutine routine, int32_t registeredCount, RValue& result,
                                                       CInstance* self, CInstance* other, int argc, RValue* args) {
    if (__builtin_expect(argc >= registeredCount, 1)) routine(result, self, other, argc, args);
    else Builtin_CallPadded(result, BuiltinShortCall{routine, registeredCount, self, other, argc, args});
}

// Calls a registered built-in with CurrentBuiltin set to it for the call, so
// that its messages start with its name.
[[gnu::always_inline]] inline void Builtin_Call(BuiltinFunctionEntry* entry, RValue& result, CInstance* self,
                                                CInstance* other, int argc, RValue* args) {
    CurrentBuiltinScope scope(entry);
    Builtin_CallRoutine(entry->routine, entry->argCount, result, self, other, argc, args);
}
