// Instance records: a room makes and the collector frees thousands of them
// a frame, all of one size. Each thread keeps a short stack of the records
// it released and hands them out again before asking the general allocator,
// which would clear every byte of a record the constructor writes anyway
// and look its page up again to free it.
#include <cstdint>
#include <new>

#include "Files/Instance/CInstance.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemorySanitizer.h"

namespace {

// 64 KiB of records at most: a frame's churn reuses them while they are
// still in the cache; the rest go back to the allocator's own pools.
constexpr int32_t kKeptRecords = 128;

struct RecordStack {
    void* records[kKeptRecords];
    int32_t count = 0;
    // A thread that ends gives its records back.
    ~RecordStack() {
        while (count > 0) {
            void* record = records[--count];
            Memory_Unpoison(record, sizeof(CInstance));
            MemoryManager::Free(record);
        }
    }
};

thread_local RecordStack t_records;

}  // namespace

void* CInstance::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    RecordStack& stack = t_records;
    if (size == sizeof(CInstance) && stack.count > 0) {
        void* record = stack.records[--stack.count];
        Memory_Unpoison(record, sizeof(CInstance));
        return record;
    }
    void* record = MemoryManager::AllocRaw(size, false);
    if (record == nullptr) MemoryManager::ReportAllocationFailure(size);
    return record;
}

void CInstance::operator delete(void* record, std::size_t size) noexcept {
    if (record == nullptr) return;
    RecordStack& stack = t_records;
    if (size == sizeof(CInstance) && stack.count < kKeptRecords) {
        // A second release of the same record is reported as a use after free.
        Memory_TouchLiveCell(record);
        Memory_Poison(record, sizeof(CInstance));
        stack.records[stack.count++] = record;
        return;
    }
    MemoryManager::Free(record);
}

void CInstance::operator delete(void* record, const std::nothrow_t&) noexcept {
    operator delete(record, sizeof(CInstance));
}
