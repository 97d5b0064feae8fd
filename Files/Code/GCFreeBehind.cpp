// The main thread's share of the freeing while the collector thread lags:
// the dead objects waiting for it beyond a few steps' worth are freed here,
// so that a thread short of processor time never leaves the garbage of
// frame after frame waiting (the memory it holds was a peak the allocator
// kept for the rest of the run).
#include <cstring>

#include "Files/Code/DeferredFreeList.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCSweep.h"
#include "Files/Instance/GCArrayThing.h"
#include "Files/Instance/ObjectPools.h"
#include "Platform/GrowDoubling.h"
#include "Platform/MemoryManager.h"

namespace {
// What the objects freed here let go of. The thread's deferred list is the
// thread's while it frees a batch, so these go to a list of their own, whose
// values are released at once.
DeferredFreeList g_behindList;

// The array holders freed here, oldest first, in groups, one for each step
// that freed some. An object still waiting may hold a holder's array, and
// the thread reads the holder of every array it finds in its batch: a
// group's holders are deleted once every object listed before them has
// been freed and taken back (objects listed later never hold them: an
// object that holds another's array dies in the same collection or an
// earlier one). Those objects are the batch outstanding when the group was
// made (`afterBatch`) and the first `remaining` objects of the list, which
// are freed here from its front or go to the thread as batch `listBatch`.
struct HolderGroup {
    int32_t end;  // the group's holders are the queue's entries before this
    uint32_t afterBatch;
    uint32_t listBatch;
    int32_t remaining;
};
struct BehindHolders {
    GCArrayThing** holders = nullptr;
    int32_t first = 0;
    int32_t count = 0;
    int32_t capacity = 0;
    HolderGroup* groups = nullptr;
    int32_t firstGroup = 0;
    int32_t groupCount = 0;
    int32_t groupCapacity = 0;
};
BehindHolders g_behindHolders;

// The batch outstanding at the last look: one handed over since is left
// to the thread until the next step, which gives it a frame to begin.
uint32_t g_outstandingSeen = 0;

// Objects freed (or holders deleted) between two looks at the clock.
constexpr int32_t BEHIND_SLICE = 64;
// Deleting a holder freed here costs about as much as listing a dead object.
constexpr int32_t HOLDER_DELETE_UNITS = GC_LIST_UNITS;

// Whether the batch numbered `batch` has been freed and taken back: a later
// one has been handed over, or it is the last and nothing is left of it.
bool TakenBack(uint32_t batch) {
    const GCHandOver& h = g_GCHandOver;
    const uint32_t completed = h.completed.load(std::memory_order_acquire);
    return static_cast<int32_t>(completed - batch) > 0 || (completed == batch && h.batchSize == 0);
}

// Whether a group's list objects were handed over as a batch.
bool HandedOver(const HolderGroup& group) {
    return static_cast<int32_t>(g_GCHandOver.requested.load(std::memory_order_relaxed) - group.listBatch) >= 0;
}

bool GroupReady(const HolderGroup& group) {
    if (!TakenBack(group.afterBatch)) return false;
    return group.remaining == 0 || (HandedOver(group) && TakenBack(group.listBatch));
}

// The list's first `freed` objects have been freed here.
void NoteFreedFromFront(int32_t freed) {
    BehindHolders& queue = g_behindHolders;
    for (int32_t g = queue.firstGroup; g < queue.groupCount; ++g) {
        HolderGroup& group = queue.groups[g];
        if (!HandedOver(group)) group.remaining -= group.remaining < freed ? group.remaining : freed;
    }
}

// The batch `revoked`, of `objects` objects, is back at the front of the
// list unfreed: groups that waited for it wait for those objects instead.
void NoteRevoked(uint32_t revoked, int32_t objects) {
    BehindHolders& queue = g_behindHolders;
    for (int32_t g = queue.firstGroup; g < queue.groupCount; ++g) {
        HolderGroup& group = queue.groups[g];
        if (group.listBatch == revoked) {
            group.listBatch = revoked + 1;
        } else if (group.afterBatch == revoked) {
            group.remaining += objects;
        }
    }
}

// Moves the queue down to its start once half of it has been deleted, so
// that it never holds more than twice what waits.
void Compact() {
    BehindHolders& queue = g_behindHolders;
    if (queue.first > 0 && queue.first >= queue.count - queue.first) {
        const int32_t waiting = queue.count - queue.first;
        std::memmove(queue.holders, queue.holders + queue.first, sizeof(*queue.holders) * size_t(waiting));
        for (int32_t g = queue.firstGroup; g < queue.groupCount; ++g) queue.groups[g].end -= queue.first;
        queue.first = 0;
        queue.count = waiting;
    }
    if (queue.firstGroup > 0 && queue.firstGroup >= queue.groupCount - queue.firstGroup) {
        const int32_t waiting = queue.groupCount - queue.firstGroup;
        std::memmove(queue.groups, queue.groups + queue.firstGroup, sizeof(*queue.groups) * size_t(waiting));
        queue.firstGroup = 0;
        queue.groupCount = waiting;
    }
}

// Queues the holders the list has collected as a group. Those that find no
// room are kept for good (never deleted early), and counted for the list's
// flush to report, as the deferred lists count theirs.
void QueueHolders(const HolderGroup& made) {
    DeferredFreeList& list = g_behindList;
    BehindHolders& queue = g_behindHolders;
    if (list.holderCount == 0) return;
    Compact();
    if (!GrowDoublingTo(queue.holders, queue.count + list.holderCount, queue.capacity, 1024) ||
        !GrowDoubling(queue.groups, queue.groupCount, queue.groupCapacity, 16)) {
        list.unfreedStorage += static_cast<uint32_t>(list.holderCount);
        list.holderCount = 0;
        return;
    }
    std::memcpy(queue.holders + queue.count, list.holders, sizeof(*list.holders) * size_t(list.holderCount));
    queue.count += list.holderCount;
    list.holderCount = 0;
    HolderGroup& group = queue.groups[queue.groupCount++] = made;
    group.end = queue.count;
}

// Frees the list's objects from its front, at most `most` of them; returns
// how many it freed. Blocks it empties go to the spare ones.
int32_t FreeFromFront(int32_t most) {
    GCHandOver& h = g_GCHandOver;
    int32_t freed = 0;
    while (freed < most && h.list.first) {
        GCDeadBlock* block = h.list.first;
        const int32_t end = block->count - block->start <= most - freed ? block->count : block->start + most - freed;
        for (int32_t i = block->start; i < end; ++i) {
            GCHandOver_CheckFoundSlot(block->objects[i], block->slots[i]);
            ObjectPools_ReleaseHere(block->objects[i], &g_behindList);
        }
        freed += end - block->start;
        block->start = end;
        if (block->start < block->count) break;
        // An emptied block leaves the list; the last one stays for the
        // sweeps to fill, emptied.
        if (block == h.list.last) {
            block->start = block->count = 0;
            break;
        }
        h.list.first = block->next;
        --h.list.blocks;
        GCDeadList emptied{block, block, 1};
        block->next = nullptr;
        GCHandOver_SpareBlocks(emptied);
    }
    h.count -= freed;
    return freed;
}
}  // namespace

int32_t GCHandOver_FreeBehind(GCBudget& budget, int32_t most) {
    GCHandOver& h = g_GCHandOver;
    if (h.count + h.batchSize <= most || !GCThread_InUse() || GCThread_Idle()) return 0;
    // A sweep in progress lists more of its collection's objects, which may
    // hold the arrays of holders freed here.
    if (g_GC.state == GC_STATE_IN_PROGRESS && g_GC.phase == GC_PHASE_SWEEP) return 0;
    // A batch handed over since the last look is left to the thread until
    // the next step, which gives it a frame to begin; meanwhile what waits
    // beyond `most` is freed from the list.
    const uint32_t outstanding = h.requested.load(std::memory_order_relaxed);
    const bool handedSince = outstanding != g_outstandingSeen;
    g_outstandingSeen = outstanding;
    // A batch the thread has not begun yet is freed here with the rest, its
    // objects first (they are the oldest).
    const int32_t batchSize = h.batchSize;
    if (!handedSince && GCHandOver_RevokeBatch()) NoteRevoked(outstanding, batchSize);
    // The batch the thread frees is still held too.
    const int32_t keep = most - h.batchSize;
    // Oldest first, so that the objects left waiting were listed after
    // those freed here; down to `most` whatever the time, so that a starved
    // thread's waiting objects stay bounded.
    int32_t freed = 0;
    while (h.count > keep) {
        const int32_t slice = h.count - keep < BEHIND_SLICE ? h.count - keep : BEHIND_SLICE;
        const int32_t n = FreeFromFront(slice);
        if (n == 0) break;
        freed += n;
        budget.Add(n * GC_FREE_HERE_UNITS);
    }
    NoteFreedFromFront(freed);
    // What was listed before these holders and still waits: the batch the
    // thread frees, and the rest of the list, the thread's next batch.
    const uint32_t requested = h.requested.load(std::memory_order_relaxed);
    const int32_t holders = g_behindList.holderCount;
    QueueHolders(HolderGroup{0, requested, requested + 1, h.count});
    g_behindList.Flush();
    return holders;
}

int32_t GCHandOver_DeleteBehindHolders(GCBudget* budget, int32_t least) {
    BehindHolders& queue = g_behindHolders;
    int32_t deleted = 0;
    for (; queue.firstGroup < queue.groupCount && GroupReady(queue.groups[queue.firstGroup]); ++queue.firstGroup) {
        const int32_t end = queue.groups[queue.firstGroup].end;
        for (; queue.first < end; ++deleted) {
            if (budget && deleted >= least && deleted % BEHIND_SLICE == 0 && GC_Clock() >= g_GC.ceiling) break;
            delete queue.holders[queue.first++];
        }
        if (queue.first < end) break;
    }
    if (budget) budget->Add(deleted * HOLDER_DELETE_UNITS);
    if (queue.firstGroup == queue.groupCount) queue.first = queue.count = queue.firstGroup = queue.groupCount = 0;
    return deleted;
}

int32_t GCHandOver_BehindHoldersWaiting() { return g_behindHolders.count - g_behindHolders.first; }

void GCHandOver_FreeBehindStorage() {
    BehindHolders& queue = g_behindHolders;
    if (queue.firstGroup != queue.groupCount) return;
    MemoryManager::Free(queue.holders);
    MemoryManager::Free(queue.groups);
    queue = BehindHolders{};
    g_behindList.Destroy();
}
