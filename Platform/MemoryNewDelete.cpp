// The global operator new and delete: every C++ object lives in the manager's
// memory, zero-filled. A request of 0 bytes still gets a unique block, as the
// language requires. On failure the report is printed; the nothrow forms then
// give null, the others throw std::bad_alloc, since the compiler constructs
// objects in the result of those forms without checking it for null.
#include "Platform/MemoryManager.h"
#include <new>

namespace {

void* AllocObject(std::size_t size) {
    std::size_t bytes = size == 0 ? 1 : size;
    void* block = MemoryManager::AllocRaw(bytes, true);
    if (block == nullptr) MemoryManager::ReportAllocationFailure(bytes);
    return block;
}

void* AllocObjectOrThrow(std::size_t size) {
    void* block = AllocObject(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) { return AllocObjectOrThrow(size); }
void* operator new[](std::size_t size) { return AllocObjectOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocObject(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocObject(size); }

void operator delete(void* p) noexcept { MemoryManager::Free(p, false); }
void operator delete[](void* p) noexcept { MemoryManager::Free(p, false); }
void operator delete(void* p, std::size_t) noexcept { MemoryManager::Free(p, false); }
void operator delete[](void* p, std::size_t) noexcept { MemoryManager::Free(p, false); }
void operator delete(void* p, const std::nothrow_t&) noexcept { MemoryManager::Free(p, false); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { MemoryManager::Free(p, false); }
