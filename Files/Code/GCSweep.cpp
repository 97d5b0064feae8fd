#include "Files/Code/GCSweep.h"

#include <climits>

#include "Files/Base/Console.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
void RemoveFromRememberedSets(ZZObjectBase* object, int32_t index) {
    for (int32_t g = 0; g <= index; ++g) GC_Generation(g)->remembered->Remove(object);
}
}  // namespace

bool GCSweep_RunDisposeHandlers(int32_t index) {
    if (g_GC.disposeSlotId < 0) g_GC.disposeSlotId = Variable_FindSlotId("@@Dispose@@");
    if (g_GC.disposeSlotId < 0) return false;
    bool ran = false;
    // Handlers run script code, which may grow the table: re-read it each time.
    for (int32_t s = g_GC.low; s < g_GC.high && s < g_GCTable.capacity; ++s) {
        ZZObjectBase* object = g_GCTable.entries[s];
        if (!object || GCMarkBits_Test(s) || object->generation > index || (object->flags & OBJFLAG_DISPOSED)) continue;
        RValue* handler = object->FindDisposeHandler();
        if (!handler) continue;
        RValue result;
        RValue_InitUndefined(&result);
        Method_Call(object, &result, handler, 0, nullptr);
        RValue_Free(&result);
        object->flags |= OBJFLAG_DISPOSED;
        ran = true;
    }
    return ran;
}

GCSweepResult GCSweep_Sweep(int32_t index) {
    GCSweepResult result{0, 0};
    const bool threaded = GCThread_InUse();
    const int32_t end = g_GC.high < g_GCTable.capacity ? g_GC.high : g_GCTable.capacity;
    for (int32_t s = g_GC.low; s < end; ++s) {
        ZZObjectBase* object = g_GCTable.entries[s];
        if (!object) continue;
        if (GCMarkBits_Test(s)) {
            ++result.survivors;
            continue;
        }
        if (object->generation > index) continue;
        if (object->gcSlot != s) {
            g_RunnerConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->gcSlot, s);
            object->gcSlot = s;
        }
        if (object->flags & OBJFLAG_REMEMBERED) RemoveFromRememberedSets(object, index);
        object->ClearWeakRefs();
        GC_FreeObjectSlot(s);
        object->gcSlot = -1;
        GCHandOver_Append(object);
        ++result.freed;
    }
    // Without the collector thread the batch is freed here, in the same two
    // phases: every dead object's contents first, then the array records.
    // Freeing object by object would let a dead array release an element
    // whose record an earlier free of this sweep already gave back.
    if (!threaded) GCHandOver_FreeHere();
    return result;
}

void GCSweep_PromoteRememberedSets(int32_t index) {
    for (int32_t g = index - 2; g >= 0; --g) {
        GCRememberedSet* from = GC_Generation(g)->remembered;
        GCRememberedSet* to = GC_Generation(g + 1)->remembered;
        for (uint32_t e = 0; e < from->Capacity(); ++e) {
            const GCRememberedSet::Entry& entry = from->EntryAt(e);
            if (entry.hash != 0) GC_RememberObject(to, entry.key);
        }
        from->Reset();
    }
}

void GCSweep_CompactAndPromote(int32_t index) {
    int32_t first = INT_MAX, last = -1;
    for (int32_t g = 0; g <= index; ++g) {
        GCGeneration* generation = GC_Generation(g);
        if (generation->lowestSlot < first) first = generation->lowestSlot;
        if (generation->highestSlot > last) last = generation->highestSlot;
        generation->lowestSlot = INT_MAX;
        generation->highestSlot = -1;
    }
    GCObjectTable& t = g_GCTable;
    int32_t lastUsed = -1;
    if (last >= 0) {
        if (last >= t.capacity) last = t.capacity - 1;
        int32_t next = first;
        for (int32_t s = first; s <= last; ++s) {
            ZZObjectBase* object = t.entries[s];
            if (!object) continue;
            if (object->generation < index - 1) ++object->generation;
            int32_t slot = s;
            if (next < s) {
                t.entries[next] = object;
                t.entries[s] = nullptr;
                object->gcSlot = next;
                slot = next;
            }
            GC_Generation(object->generation)->ExtendSlotRange(slot);
            next = slot + 1;
            lastUsed = slot;
        }
    }
    t.rangeCount = 0;
    if (lastUsed < 0) lastUsed = 0;
    if (t.capacity > lastUsed) GCTable_PushRange(lastUsed, t.capacity - 1);
}

void GCSweep_RecordStatistics(int32_t index, int32_t step, int32_t freed) {
    GCGeneration* record = GC_Generation(index);
    const int32_t marked = g_GC.marked;
    if (record->lastStep == -1) {
        record->markedSample = marked;
        record->firstFreed = freed;
    } else if (record->lastStep + 1 < step) {
        for (int32_t g = index + 1; g < GC_GENERATION_COUNT; ++g) {
            if (GC_Generation(g)->lastStep <= record->lastStep) continue;
            record->markedSample = marked;
            record->ratio = marked == 0 ? 4096.0f : static_cast<float>(freed) / static_cast<float>(marked);
        }
    }
    record->lastStep = step;
    record->markedCount = marked;
    record->freedCount = freed;
    record->timeMicros += GC_Clock() - g_GC.stepStart;
}
