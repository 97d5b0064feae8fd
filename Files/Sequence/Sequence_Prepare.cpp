// Preparing the loaded sequences: the scripts their records name become
// method values on the sequences' event members and on the moment keys.
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_Method.h"
#include "Files/Code/OwnedValue.h"
#include "Files/Sequence/Keyframe.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceAsset.h"
#include "Platform/MemoryManager.h"

namespace {

// Resolves script names and ids into callable methods once the sequences are loaded.
// Sequence_Prepare walks the manager's slots, skipping empty ones, and handles each sequence's
// event map first, then its moments. A script that cannot be resolved is passed over, so preparing
// still succeeds.
void PrepareEventMembers(CSequence* sequence) {
    const OpenHashMap<int32_t, int32_t>& events = *sequence->eventScripts;
    for (int32_t i = 0; i < events.capacity; ++i) {
        if (events.entries[i].hash == 0) continue;
        const int32_t index = events.entries[i].key;
        if (index < 0 || index >= kSequenceFileEvents) continue;
        OwnedValue method;
        if (!Method_FromFunctionId(&method.v, events.entries[i].value) || !RValue_IsObject(&method.v)) continue;
        sequence->AddValue(kSequenceEventMembers[index], &method.v, 0);
    }
}

void PrepareMoments(CKeyFrameStore* store) {
    for (int32_t k = 0; k < store->count; ++k) {
        const KeyChannelMap* map = store->keys[k]->channels;
        // A hash of 0 marks an unused slot, so this finds the first key in slot order, not the
        // lowest channel.
        CTrackKeyBase* first = nullptr;
        for (int32_t i = 0; i < map->capacity && !first; ++i)
            if (map->entries[i].hash != 0) first = map->entries[i].value;
        if (!first || first->keyKind != KEY_MOMENT) continue;
        auto* moment = static_cast<CMomentEventKey*>(first);
        int32_t id;
        if (moment->eventName && Code_FindFunctionId(moment->eventName, &id)) {
            // Set first, so that the member exists with -1 even when no method can be made.
            moment->AddReal("event", -1);
            OwnedValue method;
            if (Method_FromFunctionId(&method.v, id)) moment->AddValue("event", &method.v);
        }
        // The name is dropped whether or not it resolved; clearing the pointer keeps a later pass
        // from using freed text.
        MemoryManager::Free(moment->eventName);
        moment->eventName = nullptr;
    }
}

}  // namespace

bool Sequence_Prepare() {
    for (int32_t i = 0; i < SequenceManager_SlotCount(); ++i) {
        CSequence* sequence = SequenceManager_GetSequence(i);
        if (!sequence) continue;
        PrepareEventMembers(sequence);
        if (sequence->moments) PrepareMoments(sequence->moments);
    }
    return true;
}
