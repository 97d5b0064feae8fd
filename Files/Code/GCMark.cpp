// Marking: the grey stack of objects queued for tracing, the mark bits and
// the budgeted trace loop.
#include <cstring>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Platform/MemoryManager.h"

GCGreyStack g_GCGrey;
GCMarkBits g_GCMarkBits;

namespace {
// How often a budgeted trace reads the clock, in traced objects.
constexpr int32_t CLOCK_CHECK_INTERVAL = 32;
}  // namespace

void ZZObjectBase::QueueMark(ZZObjectBase* object, ZZObjectBase*, bool force) {
    if (!object || (object->flags & OBJFLAG_GREY) || object->markEpoch == g_GC.epoch) return;
    if (!force && object->generation > g_GC.followed) return;
    GCGreyStack& g = g_GCGrey;
    if (g.count == g.capacity) {
        int32_t grown = g.capacity ? g.capacity * 2 : 1;
        auto* block = static_cast<GCGreyEntry*>(
            MemoryManager::ReAlloc(g.entries, sizeof(GCGreyEntry) * uint64_t(grown), __FILE__, __LINE__));
        if (!block) return;
        g.entries = block;
        g.capacity = grown;
    }
    g.entries[g.count++] = GCGreyEntry{object, force};
    object->flags |= OBJFLAG_GREY;
}

void GCGrey_Reset() {
    GCGreyStack& g = g_GCGrey;
    for (int32_t i = g.cursor; i < g.count; ++i) g.entries[i].object->flags &= ~OBJFLAG_GREY;
    g.count = 0;
    g.cursor = 0;
}

bool GCGrey_Trace(bool budgeted) {
    GCGreyStack& g = g_GCGrey;
    const int32_t bitCount = g_GCTable.capacity;
    int32_t traced = 0;
    while (g.cursor < g.count) {
        GCGreyEntry entry = g.entries[g.cursor++];
        if (entry.forced) g_GC.forceByte = true;
        entry.object->Mark(g_GCMarkBits.words, bitCount);
        g_GC.forceByte = false;
        entry.object->flags &= ~OBJFLAG_GREY;
        ++traced;
        if (g.cursor == g.count) {
            // Everything queued so far is traced: reuse the stack from its start.
            g.cursor = 0;
            g.count = 0;
        }
        if (budgeted && traced >= g_GC.workEstimate && traced % CLOCK_CHECK_INTERVAL == 0 &&
            GC_Clock() >= g_GC.deadline)
            return false;
    }
    return true;
}

bool GCMarkBits_Prepare(bool clearAll) {
    GCMarkBits& b = g_GCMarkBits;
    int32_t words = (g_GCTable.capacity + 31) / 32;
    if (words != b.wordCount) {
        auto* block = static_cast<uint32_t*>(
            MemoryManager::ReAlloc(b.words, sizeof(uint32_t) * uint64_t(words), __FILE__, __LINE__));
        if (!block) return false;
        if (!clearAll && words > b.wordCount)
            std::memset(block + b.wordCount, 0, sizeof(uint32_t) * uint64_t(words - b.wordCount));
        b.words = block;
        b.wordCount = words;
    }
    if (clearAll) std::memset(b.words, 0, sizeof(uint32_t) * uint64_t(b.wordCount));
    return true;
}
