/*
 * Asks pthread for the calling thread's lowest stack address and caches it per thread; 1 is stored
 * when either query fails.
 */
#include "Platform/NativeStack.h"

#include <pthread.h>

thread_local constinit uintptr_t t_NativeStackLow = 0;

uintptr_t NativeStack_ReadLow() {
    uintptr_t low = 1;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0 && base != nullptr) low = reinterpret_cast<uintptr_t>(base);
        pthread_attr_destroy(&attr);
    }
    t_NativeStackLow = low;
    return low;
}
