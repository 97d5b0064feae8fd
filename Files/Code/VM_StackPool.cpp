/*
 * Hands out fixed-size stack blocks from pages that are cut into cells and linked into a free
 * list. A free cell stores its link in its own first bytes, so the list needs no extra memory. The
 * list changes only under PoolLock, while the spare is taken and cleared outside it; pages are
 * released together, so no block may be in use then.
 */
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

void AddPage() {
    // The extra cell leaves room to round the first cell up to a 32768-byte boundary behind the
    // page header.
    auto* raw = static_cast<uint8_t*>(MemoryManager::Alloc(kPageBytes + kCellSize, __FILE__, __LINE__, false));
    if (raw == nullptr) return;
    std::memset(raw, 0x78, kPageBytes + kCellSize);
    auto* page = reinterpret_cast<Page*>(raw);
    uintptr_t first = (reinterpret_cast<uintptr_t>(raw) + sizeof(Page) + kCellSize - 1) & ~(kCellSize - 1);
    page->firstCell = reinterpret_cast<uint8_t*>(first);
    page->next = s_pages;
    s_pages = page;
    // Linking from the last cell down makes the lowest address the first one taken.
    for (uintptr_t i = kPageCells; i-- > 0;) {
        auto* cell = reinterpret_cast<Cell*>(page->firstCell + i * kCellSize);
        cell->next = s_free;
        s_free = cell;
    }
}

} // namespace

uint8_t* g_VMStackSpare = nullptr;

uint8_t* VM_StackPool_TakeLocked(bool clear) {
    Cell* cell = reinterpret_cast<Cell*>(g_VMStackSpare);
    g_VMStackSpare = nullptr;
    if (cell == nullptr) {
        PoolLock().Lock();
        if (s_free == nullptr) AddPage();
        cell = s_free;
        if (cell != nullptr) s_free = cell->next;
        PoolLock().Unlock();
    }
    if (cell == nullptr) return nullptr;
    auto* block = reinterpret_cast<uint8_t*>(cell);
    // Clearing comes after the unlinking, since it also wipes the link stored in the cell.
    if (clear) std::memset(block, 0, kCellSize);
    return block;
}

void VM_StackPool_ReturnLocked(uint8_t* block) {
    if (block == nullptr) return;
    auto* cell = reinterpret_cast<Cell*>(block);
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
    // The list and the spare point into the freed pages, so both must be dropped with them.
    s_free = nullptr;
    g_VMStackSpare = nullptr;
    PoolLock().Unlock();
}
