#pragma once
// The locks of the memory manager and the cell pools. They are only ever taken
// in write mode, so each acts as an exclusive, non-recursive lock; a plain
// POSIX mutex gives exactly that at a fraction of a read-write lock's cost on
// the allocation path. A static lock may start as QX_RWLOCK_INITIALIZER, which
// equals RWLock_Init and needs no constructor to run.
#include <pthread.h>

typedef pthread_mutex_t RWLock;
#define QX_RWLOCK_INITIALIZER PTHREAD_MUTEX_INITIALIZER

void RWLock_Init(RWLock* lock);
void RWLock_WriteLock(RWLock* lock);
void RWLock_Unlock(RWLock* lock);
