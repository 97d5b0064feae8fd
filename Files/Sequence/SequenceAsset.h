#pragma once
// Sequence assets and the sequence table. A sequence holds its play
// settings, its tracks (a list, newest first), its broadcast-message and
// moment stores and the scripts named for its events; the table keeps the
// game's sequences as collector roots in slots that scripts index.
#include <cstdint>

#include "Files/Sequence/SequenceBase.h"
#include "Platform/OpenHashMap.h"

struct SequenceWalkPlan;

class CKeyFrameStore;
class CSequenceBaseTrack;

// The own members that receive event scripts, by event index.
inline constexpr const char* kSequenceEventMembers[] = {
    "event_create", "event_destroy", "event_clean_up", "event_step", "event_step_begin", "event_step_end",
    "event_async_system", "event_broadcast_message",
};
constexpr int32_t kSequenceFileEvents = 7;  // indices 0..6 come from the game file

class CSequence : public CSequenceBaseClass {
public:
    CSequence();
    ~CSequence() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;

    void SetName(const char* text);

    char* name = nullptr;
    int32_t playbackMode = 0;  // 0 one-shot, 1 loop, 2 ping-pong
    float playbackSpeed = 0;
    int32_t playbackSpeedType = 0;
    float length = 0;
    float xOrigin = 0;
    float yOrigin = 0;
    float volume = 1;
    CKeyFrameStore* messageEvents = nullptr;
    CKeyFrameStore* moments = nullptr;
    CSequenceBaseTrack* firstTrack = nullptr;
    CSequenceBaseTrack* lastTrack = nullptr;
    // Event index -> function id, filled from the file's event scripts.
    OpenHashMap<int32_t, int32_t>* eventScripts;
    int32_t eventEntryCount = 0;
    int32_t index = -1;
    bool fromFile = false;
    // Its top-level tracks as the playback walk lays them out; made at the first step.
    SequenceWalkPlan* walkPlan = nullptr;
};

// A new sequence in the first free slot (the table doubles when full); null when no slot.
CSequence* SequenceManager_NewSequence();
// The sequence table's slots and their count, written only by the table's
// own code. Public for the inline look-up below: every step of every
// sequence instance asks for its sequence.
struct SequenceTableSlots {
    CSequence** slots = nullptr;
    int32_t count = 0;
};
extern SequenceTableSlots g_SequenceTable;
// The sequence in the slot; null for a slot outside the table or empty.
inline CSequence* SequenceManager_GetSequence(int32_t index) {
    return index >= 0 && index < g_SequenceTable.count ? g_SequenceTable.slots[index] : nullptr;
}
CSequence* SequenceManager_FindSequence(const char* name);
// Empties the sequence's slot and lets the collector have it.
void SequenceManager_DestroySequence(CSequence* sequence);
int32_t SequenceManager_SlotCount();
bool SequenceManager_InTable(const CSequence* sequence);
bool Sequence_Exists(int32_t index);
