// Instance records: a room makes and the collector frees thousands of them
// a frame, all of one size. Each thread keeps a short stack of the records
// it released and hands them out again before asking the general allocator,
// which would clear every byte of a record the constructor writes anyway
// and look its page up again to free it.
//
// The collector's thread frees most records but makes none: what it
// releases goes to a list shared by every thread instead, from which a
// thread that makes instances takes the whole chain at once when its stack
// is empty. What overflows the stack of a thread that makes instances (the
// collector freeing on the main thread) waits in a chain of that thread's
// own, which asks for no atomic operation on either side. A frame's churn
// then goes round without the allocator's page lookups and pool locks on
// either side.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "Files/Instance/CInstance.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemorySanitizer.h"

namespace {

// 64 KiB of records at most: a frame's churn reuses them while they are
// still in the cache; the rest go to the shared list.
constexpr int32_t kKeptRecords = 128;
// 8 MiB of records at most wait in the shared list (a frame of many
// thousands of instances made and destroyed), and a thread's own chain grows
// only while it and the shared list hold fewer together; beyond that they
// go back to the allocator's own pools.
constexpr int32_t kSharedRecords = 16384;

// Free records chained through their last word. Any thread pushes one; a
// thread takes the whole chain, so that no record is taken twice and no link
// is read after another thread took its record.
struct SharedRecords {
    std::atomic<void*> head{nullptr};
    // Records on the chain or taken but not yet handed out: only a bound on
    // the list, not exact while threads race.
    std::atomic<int32_t> count{0};
};

SharedRecords s_shared;

// Where a free record keeps its link: the first word of its second line,
// which freeing the instance has just read (the base's weak references and
// pool links), so that chaining it writes no line out of the cache. It is
// the one word of a released record left unpoisoned: the leak checker
// follows no pointer kept in poisoned bytes and would count every record
// past the chain's first as lost; the first byte stays poisoned, so a
// second release is still caught.
constexpr std::size_t kLinkOffset = 64;
static_assert(kLinkOffset + sizeof(void*) <= sizeof(CInstance));
void* LinkOf(void* record) { return static_cast<char*>(record) + kLinkOffset; }

struct RecordStack {
    void* records[kKeptRecords];
    int32_t count = 0;
    // The chain taken from the shared list, handed out before the list is
    // asked again, and how many of it were handed out since it was taken.
    void* taken = nullptr;
    int32_t handedOut = 0;
    // Records this thread released past its stack, chained as the shared
    // list chains them, handed out before the shared list is asked.
    void* own = nullptr;
    int32_t ownCount = 0;
    // Set once the thread makes an instance: only such a thread keeps
    // records for itself.
    bool makes = false;
    // A thread that ends gives its records back.
    ~RecordStack() {
        while (count > 0) {
            void* record = records[--count];
            Memory_Unpoison(record, sizeof(CInstance));
            MemoryManager::Free(record);
        }
        while (taken != nullptr) {
            void* record = taken;
            taken = Memory_ReadLink(LinkOf(record));
            Memory_Unpoison(record, sizeof(CInstance));
            MemoryManager::Free(record);
            ++handedOut;
        }
        while (own != nullptr) {
            void* record = own;
            own = Memory_ReadLink(LinkOf(record));
            Memory_Unpoison(record, sizeof(CInstance));
            MemoryManager::Free(record);
        }
        s_shared.count.fetch_sub(handedOut, std::memory_order_relaxed);
    }
};

thread_local RecordStack t_records;

// The lines of the record a chain hands out next are asked for now, for
// the constructor of the next instance to write (and the chain's walk to
// read its link): it was released a frame ago, most likely out of the cache
// by now, and on another core when the collector's thread released it.
void PrefetchNext(const void* next) {
    if (next == nullptr) return;
    const char* bytes = static_cast<const char*>(next);
    for (std::size_t offset = 0; offset < sizeof(CInstance); offset += 64) __builtin_prefetch(bytes + offset, 1);
}

// The next record of the thread's own chain, or null.
void* TakeOwn(RecordStack& stack) {
    void* record = stack.own;
    if (record == nullptr) return nullptr;
    stack.own = Memory_ReadLink(LinkOf(record));
    --stack.ownCount;
    PrefetchNext(stack.own);
    return record;
}

// Chains a released record (poisoned but for its link) on the thread's own
// chain while the records waiting in it and in the shared list stay within
// their bound.
bool PutOwn(RecordStack& stack, void* record) {
    if (stack.ownCount + s_shared.count.load(std::memory_order_relaxed) >= kSharedRecords) return false;
    Memory_Unpoison(LinkOf(record), sizeof(void*));
    Memory_WriteLink(LinkOf(record), stack.own);
    stack.own = record;
    ++stack.ownCount;
    return true;
}

// The next record of the chain taken from the shared list (taking the list
// when the chain is used up), or null.
void* TakeShared(RecordStack& stack) {
    if (stack.taken == nullptr) {
        if (stack.handedOut > 0) {
            s_shared.count.fetch_sub(stack.handedOut, std::memory_order_relaxed);
            stack.handedOut = 0;
        }
        if (s_shared.head.load(std::memory_order_relaxed) == nullptr) return nullptr;
        stack.taken = s_shared.head.exchange(nullptr, std::memory_order_acquire);
        if (stack.taken == nullptr) return nullptr;
    }
    void* record = stack.taken;
    stack.taken = Memory_ReadLink(LinkOf(record));
    ++stack.handedOut;
    PrefetchNext(stack.taken);
    return record;
}

bool PutShared(void* record) {
    if (s_shared.count.load(std::memory_order_relaxed) >= kSharedRecords) return false;
    s_shared.count.fetch_add(1, std::memory_order_relaxed);
    Memory_Unpoison(LinkOf(record), sizeof(void*));
    void* head = s_shared.head.load(std::memory_order_relaxed);
    do {
        Memory_WriteLink(LinkOf(record), head);
    } while (!s_shared.head.compare_exchange_weak(head, record, std::memory_order_release, std::memory_order_relaxed));
    return true;
}

}  // namespace

void* CInstance::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    RecordStack& stack = t_records;
    stack.makes = true;
    if (size == sizeof(CInstance)) {
        void* record = stack.count > 0 ? stack.records[--stack.count] : TakeOwn(stack);
        if (record == nullptr) record = TakeShared(stack);
        if (record != nullptr) {
            Memory_Unpoison(record, sizeof(CInstance));
            return record;
        }
    }
    void* record = MemoryManager::AllocRaw(size, false);
    if (record == nullptr) MemoryManager::ReportAllocationFailure(size);
    return record;
}

void CInstance::operator delete(void* record, std::size_t size) noexcept {
    if (record == nullptr) return;
    if (size == sizeof(CInstance)) {
        RecordStack& stack = t_records;
        // A second release of the same record is reported as a use after free.
        Memory_TouchLiveCell(record);
        Memory_Poison(record, sizeof(CInstance));
        if (stack.makes) {
            if (stack.count < kKeptRecords) {
                stack.records[stack.count++] = record;
                return;
            }
            if (PutOwn(stack, record)) return;
        }
        if (PutShared(record)) return;
        Memory_Unpoison(record, sizeof(CInstance));
    }
    MemoryManager::Free(record);
}

void CInstance::operator delete(void* record, const std::nothrow_t&) noexcept {
    operator delete(record, sizeof(CInstance));
}
