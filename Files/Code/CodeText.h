#pragma once
// Memory-manager text and block helpers of the script runtime.
#include <cstddef>
#include <cstdint>

// New text holding both in order; a copy of the other when one is null; null when both are.
char* Str_Concat(const char* first, const char* second);
// Index of the first zero byte within the limit, else the limit.
size_t BoundedStrLen(const char* bytes, size_t limit);
// Allocation (not cleared), reallocation and free through the memory manager.
void* Code_MemAlloc(size_t size);
void* Code_MemRealloc(void* block, size_t size);
void Code_MemFree(void* block);
void VM_MemFree(void* block);
// The integer written in the base (2 to 36) into the buffer (34 bytes cover
// every integer); returns the buffer.
char* Code_IntToText(int value, char* buffer, int base);
