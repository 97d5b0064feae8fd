// Sequence assets (their stores, tracks and event members) and the table.
#include "Files/Sequence/SequenceAsset.h"

#include <cstring>

#include "Files/Base/AssetNames.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Sequence/AnimCurve.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequenceInterfaces.h"
#include "Files/Sequence/SequenceTrack.h"
#include "Files/Sequence/SequenceWalkPlan.h"
#include "Platform/MemoryManager.h"

// Both event stores exist from the start, each reported to the collector by a write barrier. Every
// event member begins at -1.
CSequence::CSequence() : CSequenceBaseClass(OBJKIND_SEQUENCE), eventScripts(new OpenHashMap<int32_t, int32_t>(8)) {
    messageEvents = new CKeyFrameStore(KEY_MESSAGE);
    GC_WriteBarrier(this, messageEvents);
    moments = new CKeyFrameStore(KEY_MOMENT);
    GC_WriteBarrier(this, moments);
    Sequence_InitScriptInterface(this);
    for (const char* member : kSequenceEventMembers) AddReal(member, -1, 0);
}

// Only plain allocations are released here. The stores and tracks are collector objects, kept
// alive through Mark, and are not deleted.
CSequence::~CSequence() {
    MemoryManager::Free(name);
    delete eventScripts;
    delete walkPlan;
}

// Queues what the sequence holds: both stores and each track of the top-level sibling list. A new
// field that holds a collector object has to be queued here too, or that object could be collected
// while in use.
bool CSequence::Mark(uint32_t* bits, int32_t bitCount) {
    if (!ZZObjectBase::Mark(bits, bitCount)) return false;
    if (messageEvents) QueueMark(messageEvents, this, false);
    if (moments) QueueMark(moments, this, false);
    for (CSequenceBaseTrack* track = firstTrack; track; track = track->nextSibling) QueueMark(track, this, false);
    return true;
}

void CSequence::SetName(const char* text) {
    MemoryManager::Free(name);
    name = MemoryManager_StrDup(text);
}

SequenceTableSlots g_SequenceTable;

namespace {

// These names are references into g_SequenceTable, so the inline look-up in the header sees each
// change made here at once.
CSequence**& s_sequenceSlots = g_SequenceTable.slots;
int32_t& s_sequenceSlotCount = g_SequenceTable.count;
int32_t s_sequenceUsedCount = 0;

// The new tail is set to null because an empty slot is recognised by its null pointer. On failure
// the old table and count stay as they were.
bool GrowSequenceTable(int32_t count) {
    auto* grown = static_cast<CSequence**>(
        MemoryManager::ReAlloc(s_sequenceSlots, sizeof(CSequence*) * static_cast<uint64_t>(count), __FILE__, __LINE__));
    if (!grown) return false;
    for (int32_t i = s_sequenceSlotCount; i < count; ++i) grown[i] = nullptr;
    s_sequenceSlots = grown;
    s_sequenceSlotCount = count;
    return true;
}

}  // namespace

// The table grows 1, 2, 4, 8 and so on, but only when no slot is free. Otherwise the lowest empty
// slot is reused, so the index of a destroyed sequence can later belong to a new one. If growing
// fails, the search finds no slot.
CSequence* SequenceManager_NewSequence() {
    auto* sequence = new CSequence();
    if (s_sequenceUsedCount == s_sequenceSlotCount) GrowSequenceTable(s_sequenceSlotCount == 0 ? 1 : s_sequenceSlotCount * 2);
    for (int32_t i = 0; i < s_sequenceSlotCount; ++i) {
        if (s_sequenceSlots[i] != nullptr) continue;
        s_sequenceSlots[i] = sequence;
        sequence->index = i;
        ++s_sequenceUsedCount;
        GCRootContainer_Add(sequence);
        AssetNames_Changed();
        return sequence;
    }
    // Never reachable: the collector takes it.
    return nullptr;
}

CSequence* SequenceManager_FindSequence(const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < s_sequenceSlotCount; ++i)
        if (s_sequenceSlots[i] && s_sequenceSlots[i]->name && std::strcmp(s_sequenceSlots[i]->name, name) == 0) return s_sequenceSlots[i];
    return nullptr;
}

// The index alone proves nothing, since a destroyed sequence keeps its old number. If it had slot
// 2 and a new sequence now sits there, the pointer comparison tells them apart.
bool SequenceManager_InTable(const CSequence* sequence) {
    return sequence != nullptr && sequence->index >= 0 && sequence->index < s_sequenceSlotCount &&
           s_sequenceSlots[sequence->index] == sequence;
}

// Dropping the root is what lets the collector take the sequence; nothing is deleted here. A
// sequence outside the table is ignored, so a second call does no harm to the used count.
void SequenceManager_DestroySequence(CSequence* sequence) {
    if (!SequenceManager_InTable(sequence)) return;
    s_sequenceSlots[sequence->index] = nullptr;
    --s_sequenceUsedCount;
    GCRootContainer_Remove(sequence);
    AssetNames_Changed();
}

int32_t SequenceManager_SlotCount() { return s_sequenceSlotCount; }

bool Sequence_Exists(int32_t index) { return SequenceManager_GetSequence(index) != nullptr; }

int32_t Sequence_Find(const char* name) {
    const CSequence* sequence = SequenceManager_FindSequence(name);
    return sequence ? sequence->index : -1;
}

const char* Sequence_GetName(int32_t index) {
    const CSequence* sequence = SequenceManager_GetSequence(index);
    return sequence ? sequence->name : nullptr;
}

void Sequence_ListIds(std::vector<int32_t>& ids) {
    for (int32_t i = 0; i < s_sequenceSlotCount; ++i)
        if (s_sequenceSlots[i]) ids.push_back(i);
}

void Sequence_FreeAll() {
    // Each sequence leaves through the normal path, so its collector root goes before the slot
    // array is freed. Destroying does not shrink the table, which keeps the loop bound steady.
    for (int32_t i = 0; i < s_sequenceSlotCount; ++i)
        if (s_sequenceSlots[i]) SequenceManager_DestroySequence(s_sequenceSlots[i]);
    MemoryManager::Free(s_sequenceSlots);
    s_sequenceSlots = nullptr;
    s_sequenceSlotCount = s_sequenceUsedCount = 0;
    SequenceManager_FreeInstances();
    AnimCurve_FreeAll();
    AssetNames_Changed();
}
