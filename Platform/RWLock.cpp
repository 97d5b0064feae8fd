#include "Platform/RWLock.h"

void RWLock_Init(RWLock* lock) { pthread_rwlock_init(lock, nullptr); }
void RWLock_WriteLock(RWLock* lock) { pthread_rwlock_wrlock(lock); }
void RWLock_Unlock(RWLock* lock) { pthread_rwlock_unlock(lock); }
