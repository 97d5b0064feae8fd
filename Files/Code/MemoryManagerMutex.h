#pragma once
// The recursive "MemoryManagerMutex": it brackets the composition of runtime
// error texts and the release of the last error text.
void MemoryManagerMutex_Init();
void MemoryManagerMutex_Lock();
void MemoryManagerMutex_Unlock();
