/*
 * Starts a detached background thread through pthreads and answers a fixed frame rate of 30.
 */
#include "Files/Code/GCThreadPending.h"

#include <pthread.h>

namespace {
struct StartRecord {
    void (*entry)(void*);
    void* argument;
};
// Static because the new thread may read it after the starting call has returned.
StartRecord g_record;

void* Trampoline(void* p) {
    auto* record = static_cast<StartRecord*>(p);
    record->entry(record->argument);
    return nullptr;
}
}  // namespace

bool GCPendingThread_Start(void (*entry)(void*), void* argument, const char*) {
    g_record = StartRecord{entry, argument};
    pthread_t handle;
    if (pthread_create(&handle, nullptr, Trampoline, &g_record) != 0) return false;
    pthread_detach(handle);
    return true;
}

double GCPendingFrameTimer_GetFPS() { return 30.0; }
