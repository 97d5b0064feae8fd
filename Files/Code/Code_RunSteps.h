#pragma once
// The steps around the VM's entry that every run of a code unit takes, and
// the repeated run an event pass makes for each instance it walks, kept in
// line in the pass's delivery: one call and its register saves fewer an
// instance.
#include "Files/Base/Profiler.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Code/ErrorState.h"
#include "Files/Code/VM.h"
#include "Files/Code/VMBuffer.h"

// Runs `enter()` unless the VM is switched off or `code` is no unit with
// bytecode; the error flag is cleared first, and the run is the unit's
// section of the profile.
template <typename Enter>
[[gnu::always_inline]] inline void Code_RunSteps(CCode* code, Enter enter) {
    if (g_VMSwitchedOff) return;
    ErrorRaised = false;
    if (code != nullptr && (code->kind == 1 || code->kind == 2) && code->codeBuffer != nullptr &&
        code->codeBuffer->size >= 1) {
        ProfilerSection section(Profiler::KIND_CODE, static_cast<uint32_t>(code->index));
        enter();
    }
}

// As Code_Run, for code that native code runs on one instance after another
// with nothing run between: the VM is entered through `entry`, which the
// caller keeps for all of the runs.
[[gnu::always_inline]] inline void Code_RunRepeated(VMRepeatedEntry& entry, CInstance* self, CInstance* other, CCode* code, RValue* result) {
    Code_RunSteps(code, [&] {
        // The running function's arguments are moved in and back out by the
        // plain entry, which the repeated one, copying them, would not give
        // back as the code left them: with none, the two are the same.
        const int32_t count = VM_CurrentArgCount();
        if (count == 0) entry.Run(code, self, other, result, 0, nullptr);
        else VM_ExecuteCode(code, self, other, result, nullptr, count, VM_CurrentArgs());
    });
}
