// The "GC Thread": frees, in batches, the objects the main thread's sweep
// found dead, leaving string and array releases (whose counts only the main
// thread changes) and freed member cells in a deferred list that the main
// thread takes back before its next sweep.
#include <sched.h>

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/GCCollector.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/RValueRoutines.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ObjectPools.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Support/Linux/Timing.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"

GCHandOver g_GCHandOver;

void GCHandOver_CheckFoundSlot(ZZObjectBase* object, int32_t slot) {
    if (slot < 0) return;
    if (object->gcSlot != slot)
        g_RunnerConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->gcSlot, slot);
    object->gcSlot = -1;
}

namespace {
constexpr int64_t PERIOD_CAP_MICROS = 40000;
// A batch of a hundred thousand dead objects may leave as many strings and
// arrays to release: the main thread takes them back this many at a time,
// each costing about as much as freeing an object.
constexpr int32_t FLUSH_PART = 32;
constexpr int32_t FLUSH_UNITS = 16;

std::atomic<bool> g_threadRunning{false};
// Held: the thread frees no batch until released (a starved thread, made to
// order).
std::atomic<bool> g_threadHeld{false};
Thread* g_thread = nullptr;

// Large blocks the collector is done with, chained through their first
// word, for the thread to free: giving back megabytes takes the main thread
// hundreds of microseconds (the pages are unmapped, and the memory manager's
// lock is busy with the thread's own batch meanwhile).
struct RetiredBlock {
    RetiredBlock* next;
};
std::atomic<RetiredBlock*> g_retired{nullptr};

void FreeRetiredBlocks() {
    RetiredBlock* block = g_retired.exchange(nullptr, std::memory_order_acquire);
    while (block) {
        RetiredBlock* next = block->next;
        MemoryManager::Free(block);
        block = next;
    }
}

// The one zero-filled block requested of the thread (see
// GCThread_RequestClearedBlock): its size is written before the request is
// raised, the block before it is marked done.
enum : int { CLEARED_NONE, CLEARED_REQUESTED, CLEARED_DONE };
std::atomic<int> g_clearedState{CLEARED_NONE};
uint64_t g_clearedBytes = 0;
void* g_clearedBlock = nullptr;

void MakeClearedBlock() {
    if (g_clearedState.load(std::memory_order_acquire) != CLEARED_REQUESTED) return;
    void* block = MemoryManager::Alloc(g_clearedBytes, __FILE__, __LINE__, false);
    // Written here rather than left to a zero-filling allocation, which may
    // hand out untouched pages: touching them is the work to take over.
    if (block) std::memset(block, 0, g_clearedBytes);
    g_clearedBlock = block;
    g_clearedState.store(CLEARED_DONE, std::memory_order_release);
}

// The objects of a list, each released by `release` once its slot number,
// when the sweep left it, is checked against the slot it was found in and
// cleared. The lines of an object some places ahead are asked for: its
// first, the one of its slot number (which the release reads with the
// member map and weak references), and the next one, where an instance,
// the most numerous dead object of a frame that destroys many, keeps the
// flag word and the records its destructor reads.
constexpr int32_t DEAD_PREFETCH_AHEAD = 8;

void PrefetchDead(const ZZObjectBase* object) {
    const char* slotLine = reinterpret_cast<const char*>(&object->gcSlot);
    __builtin_prefetch(object, 1);
    __builtin_prefetch(slotLine, 1);
    __builtin_prefetch(slotLine + 64, 1);
}

template <typename Release>
void ReleaseList(const GCDeadList& list, Release release) {
    for (const GCDeadBlock* block = list.first; block; block = block->next) {
        for (int32_t i = block->start; i < block->count; ++i) {
            if (i + DEAD_PREFETCH_AHEAD < block->count) PrefetchDead(block->objects[i + DEAD_PREFETCH_AHEAD]);
            ZZObjectBase* object = block->objects[i];
            GCHandOver_CheckFoundSlot(object, block->slots[i]);
            release(object);
        }
    }
}

// Spare blocks kept between lists: enough for a batch of a quarter of a
// million dead objects (3 MB). A burst of more leaves the rest to be given
// back; kept, they would hold their memory for the rest of the run.
constexpr int32_t DEAD_BLOCKS_KEPT = 128;

// Blocks the thread makes ready for the main thread's next lists, chained
// through their link: a sweep that lists more dead objects than the spare
// blocks hold would otherwise make blocks itself, and a slice that did cost
// milliseconds (the first touch of fresh pages, and the memory manager's
// lock, busy with the thread's batch meanwhile).
std::atomic<GCDeadBlock*> g_madeBlocks{nullptr};
std::atomic<int32_t> g_madeCount{0};

// Thread side: makes blocks, their pages touched, until `wanted` are ready.
void MakeBlocks(int32_t wanted) {
    for (int32_t ready = g_madeCount.load(std::memory_order_acquire); ready < wanted; ++ready) {
        auto* block = static_cast<GCDeadBlock*>(MemoryManager::Alloc(sizeof(GCDeadBlock), __FILE__, __LINE__, false));
        if (!block) return;
        for (size_t offset = 0; offset < sizeof(GCDeadBlock); offset += 4096)
            reinterpret_cast<volatile char*>(block)[offset] = 0;
        GCDeadBlock* head = g_madeBlocks.load(std::memory_order_relaxed);
        do {
            block->next = head;
        } while (!g_madeBlocks.compare_exchange_weak(head, block, std::memory_order_release, std::memory_order_relaxed));
        g_madeCount.fetch_add(1, std::memory_order_release);
    }
}

// Main thread: the blocks the thread has made join the spare ones.
void TakeMadeBlocks() {
    GCDeadBlock* block = g_madeBlocks.exchange(nullptr, std::memory_order_acquire);
    int32_t taken = 0;
    GCHandOver& h = g_GCHandOver;
    while (block) {
        GCDeadBlock* next = block->next;
        block->next = h.spare;
        h.spare = block;
        ++h.spareCount;
        ++taken;
        block = next;
    }
    g_madeCount.fetch_sub(taken, std::memory_order_release);
}

}  // namespace

void GCHandOver_SpareBlocks(GCDeadList& list) {
    GCHandOver& h = g_GCHandOver;
    if (list.last) {
        list.last->next = h.spare;
        h.spare = list.first;
        h.spareCount += list.blocks;
    }
    list = GCDeadList{};
    while (h.spareCount > DEAD_BLOCKS_KEPT) {
        GCDeadBlock* block = h.spare;
        h.spare = block->next;
        --h.spareCount;
        GC_RetireBlock(block);
    }
}

namespace {
void ClearList() {
    GCHandOver_SpareBlocks(g_GCHandOver.list);
    g_GCHandOver.count = 0;
}

bool StopRequested(Thread* thread) {
    thread->termMutex->Lock();
    bool stop = thread->stopFlag;
    thread->termMutex->Unlock();
    return stop;
}

// Thread side: deletes the holders queued by the previous batch (the main
// thread has released their elements since), then frees this batch.
void FreeBatch() {
    GCHandOver& h = g_GCHandOver;
    DeferredFreeList& list = h.deferred;
    for (int32_t i = list.holderCount - 1; i >= 0; --i) {
        GCArrayThing* holder = list.holders[i];
        if (!holder) {
            g_RunnerConsole->Output("NULL array found in free list\n");
            continue;
        }
        if (!holder->array) g_RunnerConsole->Output("Array in free list is malformed\n");
        delete holder;
    }
    list.holderCount = 0;
    ReleaseList(h.batch, [](ZZObjectBase* object) { ZZObjectBase::ReleaseDeferred(object, &g_GCHandOver.deferred); });
    // The next list may need as many blocks again beside the batch's, which
    // come back to the spare ones when it is taken back.
    MakeBlocks(h.batch.blocks < DEAD_BLOCKS_KEPT / 2 ? h.batch.blocks : DEAD_BLOCKS_KEPT / 2);
    // An array that died with the objects holding it (the common case: an
    // object's own array) leaves no count worth dropping: its holder is
    // deleted before anything could read it. Only arrays that live on, or
    // die later, are left to the main thread. The holders freed in the
    // batch are all known by now, whichever order it freed them in.
    list.DropArrayRecords([](const RValueArray* record) { return record->thing->FreedDeferred(); });
}

// Whether a batch or a cleared block waits for the thread.
bool WorkWaiting() {
    const GCHandOver& h = g_GCHandOver;
    return h.requested.load(std::memory_order_acquire) != h.completed.load(std::memory_order_relaxed) ||
           g_clearedState.load(std::memory_order_acquire) == CLEARED_REQUESTED;
}

// The longest the thread waits without being woken: a frame, so that the
// blocks retired meanwhile (which wake nobody) are given back within one.
int64_t WaitLimitMicros() {
    double fps = g_ValueRoutines.framesPerSecond();
    if (fps < 1.0) fps = 1.0;
    const auto period = static_cast<int64_t>(1000000.0 / fps);
    return period > PERIOD_CAP_MICROS ? PERIOD_CAP_MICROS : period;
}

// The thread works as soon as a batch or a block is asked of it: a batch
// left waiting for a timed sleep to end would hold the next sweep back, and
// meanwhile the dead objects a game makes every frame pile up.
int ThreadMain(void* self) {
    auto* thread = static_cast<Thread*>(self);
    GCHandOver& h = g_GCHandOver;
    while (!StopRequested(thread)) {
        const int64_t start = Timing_Time();
        const bool held = g_threadHeld.load(std::memory_order_acquire);
        const uint32_t requested = h.requested.load(std::memory_order_acquire);
        uint32_t begun = requested - 1;
        bool freedBatch = false;
        // A batch the main thread took back meanwhile is not freed here.
        if (!held && requested != h.completed.load(std::memory_order_acquire) &&
            h.claimed.compare_exchange_strong(begun, requested, std::memory_order_acq_rel)) {
            FreeBatch();
            h.completed.store(requested, std::memory_order_release);
            freedBatch = true;
        }
        FreeRetiredBlocks();
        MakeClearedBlock();
        // The figure scripts read is the last collection's: a pass that only
        // gave back blocks, or woke with nothing to do, leaves it alone.
        if (freedBatch) h.workTime.store(Timing_Time() - start, std::memory_order_relaxed);
        // Work asked for after this look wakes the wait below: the request
        // is raised before the wake, which takes the lock held from here
        // until the wait releases it.
        thread->LockWake();
        if (WorkWaiting() && !g_threadHeld.load(std::memory_order_acquire))
            thread->UnlockWake();
        else
            thread->WaitForWake(WaitLimitMicros());
    }
    g_threadRunning.store(false, std::memory_order_release);
    return 0;
}

void WakeThread() {
    if (g_thread) g_thread->Wake();
}
}  // namespace

void GCThread_Hold(bool held) {
    g_threadHeld.store(held, std::memory_order_release);
    if (!held) WakeThread();
}

void GC_RetireBlock(void* memory) {
    if (!memory) return;
    if (!g_threadRunning.load(std::memory_order_acquire)) {
        MemoryManager::Free(memory);
        return;
    }
    auto* block = static_cast<RetiredBlock*>(memory);
    RetiredBlock* head = g_retired.load(std::memory_order_relaxed);
    do {
        block->next = head;
    } while (!g_retired.compare_exchange_weak(head, block, std::memory_order_release, std::memory_order_relaxed));
}

bool GCThread_RequestClearedBlock(uint64_t bytes) {
    if (!g_threadRunning.load(std::memory_order_acquire) ||
        g_clearedState.load(std::memory_order_acquire) != CLEARED_NONE)
        return false;
    g_clearedBytes = bytes;
    g_clearedBlock = nullptr;
    g_clearedState.store(CLEARED_REQUESTED, std::memory_order_release);
    WakeThread();
    return true;
}

bool GCThread_TakeClearedBlock(void** block, bool wait) {
    for (;;) {
        const int state = g_clearedState.load(std::memory_order_acquire);
        if (state == CLEARED_REQUESTED && !g_threadRunning.load(std::memory_order_acquire)) {
            // The thread ended before it got to the request: made here.
            MakeClearedBlock();
            continue;
        }
        if (state != CLEARED_REQUESTED) {
            *block = g_clearedBlock;
            g_clearedBlock = nullptr;
            g_clearedState.store(CLEARED_NONE, std::memory_order_release);
            return true;
        }
        if (!wait) return false;
        sched_yield();
    }
}

bool GCThread_InUse() { return g_GC.multithreaded && g_threadRunning.load(std::memory_order_acquire); }

bool GCThread_Idle() {
    return g_GCHandOver.completed.load(std::memory_order_acquire) ==
           g_GCHandOver.requested.load(std::memory_order_relaxed);
}

void GCThread_WaitAndFlush() {
    if (!g_threadRunning.load(std::memory_order_acquire) && GCThread_Idle() && g_GCHandOver.count == 0) return;
    for (;;) {
        while (!GCThread_Idle()) sched_yield();
        GC_FlushDeferredLists();
        if (g_GC.state == GC_STATE_IN_PROGRESS && g_GC.phase == GC_PHASE_SWEEP) return;
        if (!GCHandOver_SubmitPending()) return;
    }
}

bool GCHandOver_AddBlock() {
    GCHandOver& h = g_GCHandOver;
    if (!h.spare) TakeMadeBlocks();
    GCDeadBlock* block = h.spare;
    if (block) {
        h.spare = block->next;
        --h.spareCount;
    } else {
        block = static_cast<GCDeadBlock*>(MemoryManager::Alloc(sizeof(GCDeadBlock), __FILE__, __LINE__, false));
        if (!block) return false;
    }
    block->next = nullptr;
    block->count = 0;
    block->start = 0;
    if (h.list.last)
        h.list.last->next = block;
    else
        h.list.first = block;
    h.list.last = block;
    ++h.list.blocks;
    return true;
}

void GCHandOver_Submit() {
    g_GCHandOver.batch = g_GCHandOver.list;
    g_GCHandOver.batchSize = g_GCHandOver.count;
    g_GCHandOver.list = GCDeadList{};
    g_GCHandOver.count = 0;
    g_GCHandOver.requested.fetch_add(1, std::memory_order_release);
    WakeThread();
}

bool GCHandOver_RevokeBatch() {
    GCHandOver& h = g_GCHandOver;
    const uint32_t requested = h.requested.load(std::memory_order_relaxed);
    uint32_t begun = requested - 1;
    if (requested == h.completed.load(std::memory_order_acquire) ||
        !h.claimed.compare_exchange_strong(begun, requested, std::memory_order_acq_rel))
        return false;
    GCDeadList& batch = h.batch;
    if (batch.last) {
        batch.last->next = h.list.first;
        h.list.first = batch.first;
        if (!h.list.last) h.list.last = batch.last;
        h.list.blocks += batch.blocks;
    }
    h.count += h.batchSize;
    batch = GCDeadList{};
    h.batchSize = 0;
    h.completed.store(requested, std::memory_order_release);
    return true;
}

bool GCHandOver_SubmitPending() {
    const GCHandOver& h = g_GCHandOver;
    if (h.count == 0 || h.batchSize > 0 || !GCThread_Idle()) return false;
    GCHandOver_Submit();
    return true;
}

void GCHandOver_FreeHere(bool sweepDone) {
    ReleaseList(g_GCHandOver.list,
                [](ZZObjectBase* object) { ObjectPools_ReleaseHere(object, &g_GCHandOver.deferred); });
    ClearList();
    g_GCHandOver.deferred.Flush();
    if (sweepDone) GCHandOver_DeleteHolders();
}

void GCHandOver_DeleteHolders() {
    DeferredFreeList& list = g_GCHandOver.deferred;
    for (int32_t i = list.holderCount - 1; i >= 0; --i) delete list.holders[i];
    list.holderCount = 0;
}

void GCHandOver_FreeSpare() {
    GCHandOver& h = g_GCHandOver;
    TakeMadeBlocks();
    while (GCDeadBlock* block = h.spare) {
        h.spare = block->next;
        MemoryManager::Free(block);
    }
    h.spareCount = 0;
    GCHandOver_FreeBehindStorage();
}

void GC_FlushDeferredLists() {
    GCBudget unlimited{false, 0};
    GCHandOver_FlushSlice(unlimited);
    GCHandOver_DeleteBehindHolders(nullptr, 0);
}

bool GCHandOver_FlushSlice(GCBudget& budget) {
    ObjectPools_SpliceThreadChains();
    while (!g_GCHandOver.deferred.FlushPart(FLUSH_PART))
        if (budget.Spend(FLUSH_PART * FLUSH_UNITS)) return false;
    // The completed batch is done with (the list a sweep in progress fills stays).
    GCHandOver_SpareBlocks(g_GCHandOver.batch);
    g_GCHandOver.batchSize = 0;
    return true;
}

void GC_StartThread() {
    if (g_thread) return;
    g_thread = new Thread();
    g_thread->termMutex = new Mutex("TermMutex");
    g_threadRunning.store(true, std::memory_order_release);
    if (g_thread->Start(ThreadMain, nullptr, "GC Thread")) return;
    g_threadRunning.store(false, std::memory_order_release);
    delete g_thread->termMutex;
    delete g_thread;
    g_thread = nullptr;
}
