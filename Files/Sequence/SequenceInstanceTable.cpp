// The table of sequence instances: the slot of an instance is its id.
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Sequence/SequenceInstance.h"
#include "Files/Sequence/SequencePlayers.h"
#include "Platform/MemoryManager.h"

namespace {

// Owned array indexed by instance id; a null entry is a free slot that a later creation may reuse.
CSequenceInstance** s_slots = nullptr;
int32_t s_slotCount = 0;
// Equals the number of non-null slots, so a value equal to s_slotCount means the table is full.
int32_t s_liveCount = 0;

// The old pointer and count are replaced only after the allocation succeeds. Only the added tail
// is nulled, since the entries before it are still in use.
bool GrowTable(int32_t count) {
    auto* grown = static_cast<CSequenceInstance**>(
        MemoryManager::ReAlloc(s_slots, sizeof(CSequenceInstance*) * static_cast<uint64_t>(count), __FILE__, __LINE__));
    if (!grown) return false;
    for (int32_t i = s_slotCount; i < count; ++i) grown[i] = nullptr;
    s_slots = grown;
    s_slotCount = count;
    return true;
}

}  // namespace

CSequenceInstance* SequenceManager_CreateInstance() {
    // Doubling gives 1, 2, 4, 8 slots, and a grown table has a free slot for the scan below to
    // find. The lowest free slot wins.
    if (s_liveCount == s_slotCount && !GrowTable(s_slotCount == 0 ? 1 : s_slotCount * 2)) return nullptr;
    for (int32_t i = 0; i < s_slotCount; ++i) {
        if (s_slots[i] != nullptr) continue;
        auto* instance = new CSequenceInstance();
        s_slots[i] = instance;
        instance->id = i;
        ++s_liveCount;
        GCRootContainer_Add(instance);
        return instance;
    }
    return nullptr;
}

CSequenceInstance* SequenceManager_GetInstance(int32_t id) {
    return id >= 0 && id < s_slotCount ? s_slots[id] : nullptr;
}

// A pointer that is not in the table is ignored. The release calls run while the slot is still
// filled, so the instance can still be looked up by its id during them.
void SequenceManager_DestroyInstance(CSequenceInstance* instance) {
    if (instance == nullptr) return;
    for (int32_t i = 0; i < s_slotCount; ++i) {
        if (s_slots[i] != instance) continue;
        if (g_SequencePlayerHooks.releaseTrackInstances != nullptr)
            g_SequencePlayerHooks.releaseTrackInstances(instance);
        SequenceInstance_FreeAudioEmitters(instance);
        if (g_SequencePlayerHooks.freeParticleSystems != nullptr) g_SequencePlayerHooks.freeParticleSystems(instance);
        s_slots[i] = nullptr;
        --s_liveCount;
        GCRootContainer_Remove(instance);
        return;
    }
}

int32_t SequenceManager_InstanceSlotCount() { return s_slotCount; }
int32_t SequenceManager_InstanceLiveCount() { return s_liveCount; }

void SequenceManager_FreeInstances() {
    for (int32_t i = 0; i < s_slotCount; ++i)
        if (s_slots[i] != nullptr) GCRootContainer_Remove(s_slots[i]);
    MemoryManager::Free(s_slots);
    s_slots = nullptr;
    // With both counts at 0 the next creation sees a full table and starts again from one slot.
    s_slotCount = s_liveCount = 0;
}
