// The bounds of nesting: script functions running at once, entries into the
// VM from native code nested in one another, the native stack those entries
// leave and the VM stack their blocks hold. A call, entry or growth past one
// is refused with a runtime error raised in the frame that asked for it.
#include <cstdint>
#include <cstdio>

#include "Files/Code/Code_Unit.h"
#include "Files/Code/JSThrow.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/VM.h"
#include "Platform/NativeStack.h"

namespace {

const char* CodeName(const CCode* code) { return code->name ? code->name : "<unknown>"; }

// A throw already on its way out needs no second one (the code would not
// have run). While errors are suppressed the VM's error stops the frame
// only: every outer frame stops too, or each level of a recursion through
// built-ins would go on and try again.
[[gnu::noinline, gnu::cold]] void Refuse(VMExecFrame* frame, const char* message) {
    if (JS_ThrowPending()) return;
    VM_Error(frame, "%s", message);
    if (SuppressErrors) {
        for (VMExecFrame* outer = frame->caller; outer != nullptr; outer = outer->caller) VM_StopRunningCode(outer);
    }
}

// The number of script functions that would run once `frame` had called one
// more (VM_EntryWouldBeRefused counts the same).
int32_t DepthAfterCall(const VMExecFrame* frame) { return frame->outerDepth + frame->callDepth + 2; }

} // namespace

void VM_CallTooDeepError(VMExecFrame* frame, const CCode* code) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "Execution Error - recursion too deep: %s called at depth %d (at most %d calls may run at once)",
                  CodeName(code), DepthAfterCall(frame), VM_MAX_CALL_DEPTH);
    Refuse(frame, message);
}

bool VM_EntryTooDeep(VMExecFrame* caller, const CCode* code) {
    if (caller == nullptr) return false;
    if (DepthAfterCall(caller) > VM_MAX_CALL_DEPTH) {
        VM_CallTooDeepError(caller, code);
        return true;
    }
    if (caller->nativeDepth >= VM_MAX_NATIVE_DEPTH) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "Execution Error - recursion too deep: %s run by a built-in at nesting depth %d (at most %d "
                      "such runs may nest)",
                      CodeName(code), caller->nativeDepth + 1, VM_MAX_NATIVE_DEPTH);
        Refuse(caller, message);
        return true;
    }
    // Each native entry nests below the last one; the rest of the stack is
    // kept for reporting the error.
    if (NativeStack_Short(VM_NATIVE_STACK_RESERVE)) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "Execution Error - calls nested too deep through built-ins (native stack exhausted) in %s",
                      CodeName(code));
        Refuse(caller, message);
        return true;
    }
    return false;
}

int64_t VM_StackBytesInUse(const VMExecFrame* frame) {
    int64_t bytes = 0;
    for (; frame != nullptr; frame = frame->caller) bytes += frame->blockSize;
    return bytes;
}

void VM_StackRefusedError(VMExecFrame* frame, int64_t wanted, bool tooLarge) {
    const char* name = frame->code != nullptr ? CodeName(frame->code) : "<unknown>";
    char message[256];
    if (tooLarge) {
        std::snprintf(message, sizeof message,
                      "Execution Error - VM stack too large: %s needs more than the %d bytes the VM stack may hold",
                      name, VM_MAX_STACK_BYTES);
    } else {
        std::snprintf(message, sizeof message,
                      "Execution Error - out of memory: the VM stack of %s could not grow to %lld bytes", name,
                      static_cast<long long>(wanted));
    }
    Refuse(frame, message);
}
