// The list of every thread's cell caches, and their return at thread end.
#include "Platform/MemoryCellCache.h"
#include "Platform/RWLock.h"
#include <pthread.h>

namespace {

RWLock s_listLock = QX_RWLOCK_INITIALIZER;
ThreadCellCaches* s_list = nullptr;
pthread_key_t s_exitKey;
pthread_once_t s_exitKeyOnce = PTHREAD_ONCE_INIT;

// Runs as the thread ends; its thread-local storage is still there.
void ReturnAtThreadExit(void* value) {
    auto* caches = static_cast<ThreadCellCaches*>(value);
    caches->retired = true;
    MemoryManager_ReturnCachedCells(caches);
    RWLock_WriteLock(&s_listLock);
    if (caches->previous != nullptr) caches->previous->next = caches->next;
    else s_list = caches->next;
    if (caches->next != nullptr) caches->next->previous = caches->previous;
    RWLock_Unlock(&s_listLock);
}

void MakeExitKey() { pthread_key_create(&s_exitKey, ReturnAtThreadExit); }

}  // namespace

ThreadCellCaches* MemoryManager_ListThreadCaches(ThreadCellCaches* caches) {
    pthread_once(&s_exitKeyOnce, MakeExitKey);
    pthread_setspecific(s_exitKey, caches);
    RWLock_WriteLock(&s_listLock);
    caches->next = s_list;
    if (s_list != nullptr) s_list->previous = caches;
    s_list = caches;
    caches->listed = true;
    RWLock_Unlock(&s_listLock);
    return caches;
}

int64_t MemoryManager_CachedFreeBytes(const uint32_t (&cellSizes)[kCachedPoolCount]) {
    int64_t bytes = 0;
    RWLock_WriteLock(&s_listLock);
    for (const ThreadCellCaches* caches = s_list; caches != nullptr; caches = caches->next)
        for (int i = 0; i < kCachedPoolCount; ++i)
            bytes += int64_t(caches->caches[i].count.load(std::memory_order_relaxed)) * cellSizes[i];
    RWLock_Unlock(&s_listLock);
    return bytes;
}
