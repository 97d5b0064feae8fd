#include "Files/Code/VM_StackPool.h"

#include <cstring>

#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {

constexpr uintptr_t kCellSize = 32768;
constexpr uintptr_t kPageCells = 31;
constexpr uintptr_t kPageBytes = 1u << 20;

struct Page {
    Page* next;
    uint8_t* firstCell;
};

struct Cell {
    Cell* next;
};

Mutex& PoolLock() {
    static Mutex mutex("VMStackPool");
    return mutex;
}

Page* s_pages = nullptr;
Cell* s_free = nullptr;
// The cell given back last, held outside the free list: VM entries follow
// one another, so most takes find it here and need no lock. Only the VM
// takes and gives back cells, and bytecode runs on the main thread alone,
// so the spare is a plain pointer: an atomic exchange at every entry and
// return cost more than the rest of taking the cell.
Cell* s_spare = nullptr;

void AddPage() {
    auto* raw = static_cast<uint8_t*>(MemoryManager::Alloc(kPageBytes + kCellSize, __FILE__, __LINE__, false));
    if (raw == nullptr) return;
    std::memset(raw, 0x78, kPageBytes + kCellSize);
    auto* page = reinterpret_cast<Page*>(raw);
    uintptr_t first = (reinterpret_cast<uintptr_t>(raw) + sizeof(Page) + kCellSize - 1) & ~(kCellSize - 1);
    page->firstCell = reinterpret_cast<uint8_t*>(first);
    page->next = s_pages;
    s_pages = page;
    for (uintptr_t i = kPageCells; i-- > 0;) {
        auto* cell = reinterpret_cast<Cell*>(page->firstCell + i * kCellSize);
        cell->next = s_free;
        s_free = cell;
    }
}

} // namespace

uint8_t* VM_StackPool_Take(bool clear) {
    Cell* cell = s_spare;
    s_spare = nullptr;
    if (cell == nullptr) {
        PoolLock().Lock();
        if (s_free == nullptr) AddPage();
        cell = s_free;
        if (cell != nullptr) s_free = cell->next;
        PoolLock().Unlock();
    }
    if (cell == nullptr) return nullptr;
    auto* block = reinterpret_cast<uint8_t*>(cell);
    if (clear) std::memset(block, 0, kCellSize);
    return block;
}

void VM_StackPool_Return(uint8_t* block) {
    if (block == nullptr) return;
    auto* cell = reinterpret_cast<Cell*>(block);
    if (s_spare == nullptr) {
        s_spare = cell;
        return;
    }
    PoolLock().Lock();
    cell->next = s_free;
    s_free = cell;
    PoolLock().Unlock();
}

void VM_StackPool_Free() {
    PoolLock().Lock();
    while (s_pages != nullptr) {
        Page* next = s_pages->next;
        MemoryManager::Free(s_pages);
        s_pages = next;
    }
    s_free = nullptr;
    s_spare = nullptr;
    PoolLock().Unlock();
}
