/*
 * Maps the lock calls straight onto a default POSIX mutex.
 */
#include "Platform/RWLock.h"

void RWLock_Init(RWLock* lock) { pthread_mutex_init(lock, nullptr); }
void RWLock_WriteLock(RWLock* lock) { pthread_mutex_lock(lock); }
void RWLock_Unlock(RWLock* lock) { pthread_mutex_unlock(lock); }
