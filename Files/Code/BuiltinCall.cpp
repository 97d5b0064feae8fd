#include "Files/Code/BuiltinCall.h"

#include <cstring>
#include <vector>

#include "Platform/MainThread.h"

const VMExecFrame* g_BuiltinBodyCaller = nullptr;

bool Builtin_RaiseStopsBody() {
    return g_BuiltinBodyCaller != nullptr && g_BuiltinBodyCaller == g_VMCurrentFrame && IsMainThread();
}

namespace {
// Room on the stack for the registered counts of today's built-ins; a
// larger count takes its storage from the heap.
constexpr int32_t LOCAL_ARGS = 16;
}  // namespace

void Builtin_CallPadded(RValue& result, const BuiltinShortCall& call) {
    const int32_t registeredCount = call.registeredCount;
    const int argc = call.argc;
    RValue* args = call.args;
    RValue local[LOCAL_ARGS];
    std::vector<RValue> heap;
    RValue* padded = local;
    if (registeredCount > LOCAL_ARGS) {
        heap.resize(static_cast<size_t>(registeredCount));
        padded = heap.data();
    }
    int pushed = argc > 0 ? argc : 0;
    if (pushed > 0) std::memcpy(padded, args, sizeof(RValue) * static_cast<size_t>(pushed));
    for (int32_t i = pushed; i < registeredCount; ++i) RValue_InitUndefined(&padded[i]);
    try {
        call.routine(result, call.self, call.other, argc, padded);
    } catch (const BuiltinStopped&) {
        // Stopped at a raised error: the arguments go back all the same.
    }
    // The caller releases its arguments as the routine left them (an array
    // argument may have been replaced by its copy); whatever the routine
    // stored past them has no other owner.
    if (pushed > 0) std::memcpy(args, padded, sizeof(RValue) * static_cast<size_t>(pushed));
    for (int32_t i = pushed; i < registeredCount; ++i) RValue_Free(&padded[i]);
}
