#pragma once
// Read-write locks, used in write mode only: each acts as an exclusive,
// non-recursive lock. A static lock may start as QX_RWLOCK_INITIALIZER, which
// equals RWLock_Init with default attributes and needs no constructor to run.
#include <pthread.h>

typedef pthread_rwlock_t RWLock;
#define QX_RWLOCK_INITIALIZER PTHREAD_RWLOCK_INITIALIZER

void RWLock_Init(RWLock* lock);
void RWLock_WriteLock(RWLock* lock);
void RWLock_Unlock(RWLock* lock);
