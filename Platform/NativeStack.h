#pragma once
// How much of the calling thread's native stack is left. Native code that
// runs bytecode again (a constructor calling new, a method called by a
// built-in) nests one native frame chain per level; a script that recurses
// that way must get an error before the stack runs out, not a crash.
#include <cstdint>

// The lowest address of this thread's stack once read (0 before): every
// entry into the VM asks, so the bounds are read once per thread and the
// question costs a load and a compare. A thread whose bounds cannot be read
// keeps 1, below which no frame lies.
extern thread_local constinit uintptr_t t_NativeStackLow;
uintptr_t NativeStack_ReadLow();

// Where the stack stands now (it grows down). A local's address could lie
// in a sanitizer's fake stack instead. The stack pointer itself is read
// where it can be: the frame address would make the caller set up a frame
// of its own, on every call of a hot path that asks.
[[gnu::always_inline]] inline uintptr_t NativeStack_At() {
#if defined(__x86_64__)
    uintptr_t at;
    asm("mov %%rsp, %0" : "=r"(at));
    return at;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// True when less than `reserve` bytes of the thread's stack lie below the
// caller. A thread whose stack bounds cannot be read is never short.
[[gnu::always_inline]] inline bool NativeStack_Short(unsigned long reserve) {
    uintptr_t low = t_NativeStackLow;
    if (__builtin_expect(low == 0, 0)) low = NativeStack_ReadLow();
    if (low == 1) return false;
    return NativeStack_At() < low + reserve;
}

// As NativeStack_Short, calling nothing: also true while this thread's
// bounds were never read, which a hot path leaves to NativeStack_Short.
// One unsigned compare tells all three states, for a stack that lies above
// `reserve` (every thread's does): bounds never read (0) leave `low - 1`
// the highest address, above any; a thread without bounds (1) leaves 0,
// below any; else the stack is short exactly while `at - reserve < low`.
[[gnu::always_inline]] inline bool NativeStack_ShortInPlace(unsigned long reserve) {
    return NativeStack_At() - reserve <= t_NativeStackLow - 1;
}
