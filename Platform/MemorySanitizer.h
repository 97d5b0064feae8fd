#pragma once
// AddressSanitizer cooperation of the memory manager. The manager carves pool
// cells out of pages that AddressSanitizer sees as single large blocks, so it
// marks the bytes of free cells, of unrequested cell tails and of block headers
// as poisoned itself: a use after free or an overflow inside a pool page is then
// reported like one in a plain malloc block. Without AddressSanitizer all of
// this compiles to nothing.
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define QX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_ASAN 1
#endif
#endif

#ifdef QX_ASAN
#include <sanitizer/asan_interface.h>
#define QX_NO_ASAN __attribute__((no_sanitize_address))
inline void Memory_Poison(const void* start, size_t bytes) { ASAN_POISON_MEMORY_REGION(start, bytes); }
inline void Memory_Unpoison(const void* start, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(start, bytes); }
// A cell being released must still be live: touching its first byte makes a
// second release of the same cell a reported use after free.
inline void Memory_TouchLiveCell(const void* cell) { (void)*static_cast<const volatile char*>(cell); }
#else
#define QX_NO_ASAN
inline void Memory_Poison(const void*, size_t) {}
inline void Memory_Unpoison(const void*, size_t) {}
inline void Memory_TouchLiveCell(const void*) {}
#endif

// Free-list links and block headers sit in poisoned bytes; these accessors are
// the only code that touches them.
QX_NO_ASAN inline void* Memory_ReadLink(const void* cell) { return *static_cast<void* const*>(cell); }
QX_NO_ASAN inline void Memory_WriteLink(void* cell, void* next) { *static_cast<void**>(cell) = next; }

// Reads a 32-bit word at any address and alignment: the guard checks look in
// front of pointers that may not come from the manager at all.
typedef uint32_t Memory_UnalignedWord __attribute__((aligned(1)));
QX_NO_ASAN inline uint32_t Memory_ReadWord(const void* address) {
    return *static_cast<const Memory_UnalignedWord*>(address);
}
QX_NO_ASAN inline void Memory_WriteWord(void* address, uint32_t value) {
    *static_cast<Memory_UnalignedWord*>(address) = value;
}
