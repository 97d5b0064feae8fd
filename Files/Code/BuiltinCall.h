#pragma once
// The one way a built-in routine is called: the VM's calls, method values,
// native script entry and the callable getter all come here. A call with
// fewer arguments than the routine's registered count hands it undefined
// values past the pushed ones, so a routine reads arguments below its
// registered count without a test; argc stays the pushed count, so count
// messages stay exact. A routine registered with -1 gets nothing added.
#include <cstdint>

#include "Files/Code/Builtin.h"
#include "Files/Code/VM.h"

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

// A runtime error that a routine raises in its own body, and that a try
// block takes, stops the routine where it reported: the raise throws
// BuiltinStopped, which unwinds the body to its call, and the call returns
// to its caller as if the routine had returned, the throw armed for the try
// block. So nothing the routine would have done after the error runs, and
// no later report of the same failure replaces the one the script catches.
// Script code that the routine runs is not unwound so (the VM frame running
// it is then the innermost, and a throw stops it its own way), nor is code
// on another thread.
struct BuiltinStopped {};

// The VM frame that was current when the innermost routine body running
// on the main thread was called; null when none runs, or when it was called
// with no frame running (no try block can then take its raise).
extern const VMExecFrame* g_BuiltinBodyCaller;

// Marks a routine body as running for its call, and restores the outer mark.
class BuiltinBodyScope {
public:
    BuiltinBodyScope() : m_saved(g_BuiltinBodyCaller) { g_BuiltinBodyCaller = g_VMCurrentFrame; }
    ~BuiltinBodyScope() { g_BuiltinBodyCaller = m_saved; }
    BuiltinBodyScope(const BuiltinBodyScope&) = delete;
    BuiltinBodyScope& operator=(const BuiltinBodyScope&) = delete;

private:
    const VMExecFrame* m_saved;
};

// Whether a raise made now is made in a routine's own body on the main
// thread, so that it may stop the routine with BuiltinStopped.
bool Builtin_RaiseStopsBody();

// Calls a routine of the built-in signature that takes `registeredCount`
// arguments (-1: any). A call with enough arguments costs one compare more
// than calling the routine itself, and the marking of its body.
[[gnu::always_inline]] inline void Builtin_CallRoutine(BuiltinRoutine routine, int32_t registeredCount, RValue& result,
                                                       CInstance* self, CInstance* other, int argc, RValue* args) {
    BuiltinBodyScope body;
    if (__builtin_expect(argc >= registeredCount, 1)) {
        try {
            routine(result, self, other, argc, args);
        } catch (const BuiltinStopped&) {
            // The routine stopped at a raised error; its try block waits.
        }
    } else {
        Builtin_CallPadded(result, BuiltinShortCall{routine, registeredCount, self, other, argc, args});
    }
}

// Calls a registered built-in with CurrentBuiltin set to it for the call, so
// that its messages start with its name.
[[gnu::always_inline]] inline void Builtin_Call(BuiltinFunctionEntry* entry, RValue& result, CInstance* self,
                                                CInstance* other, int argc, RValue* args) {
    CurrentBuiltinScope scope(entry);
    Builtin_CallRoutine(entry->routine, entry->argCount, result, self, other, argc, args);
}
