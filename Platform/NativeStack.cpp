#include "Platform/NativeStack.h"

#include <pthread.h>

#include <cstdint>

namespace {

// The lowest address of this thread's stack; 0 when unknown. Read once per
// thread: the bounds of a thread's stack never change.
uintptr_t StackLow() {
    thread_local uintptr_t low = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return uintptr_t{0};
        void* base = nullptr;
        size_t size = 0;
        int status = pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
        return status == 0 ? reinterpret_cast<uintptr_t>(base) : uintptr_t{0};
    }();
    return low;
}

}  // namespace

bool NativeStack_Short(unsigned long reserve) {
    uintptr_t low = StackLow();
    if (low == 0) return false;
    // The frame address is where the stack stands now (it grows down); a
    // local's address could lie in a sanitizer's fake stack instead.
    auto at = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return at < low + reserve;
}
