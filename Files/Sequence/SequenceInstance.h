#pragma once
// A playing sequence as scripts see it ("SequenceInstance"): which sequence
// it plays, its play head, direction, speed and volume, and the evaluation
// nodes of its active tracks. The playback that moves the head and fills
// the nodes is the layers' (sequence elements).
#include <cstdint>
#include <unordered_map>

#include "Files/Sequence/SequenceBase.h"
#include "Files/Sequence/SequenceEvalPath.h"

class TrackEvalNode;
class CTrackKeyBase;

// What an audio key started: its sound instance (-1 when not playing), the
// direction the head travelled when it started (+1 or -1), its emitter.
struct AudioTrackState {
    int32_t sound = -1;
    int32_t startDirection = 1;
    int32_t emitter = -1;
};

// The object instance an instance key drives: the one the sequence created
// (and destroys), or one a replacement names.
struct InstanceTrackState {
    const CTrackKeyBase* key = nullptr;
    int32_t replacementObject = -1;
    int32_t instance = -1;
    bool createdBySequence = false;
};

class CSequenceInstance : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;
    // The collector is about to delete the instance: its sounds stop and
    // its emitters go.
    void ClearWeakRefs() override;

    int32_t id = -1;
    int32_t sequenceIndex = -1;
    float headPosition = 0;
    float previousHeadPosition = 0;
    float headDirection = 1;
    float speedScale = 1;
    float volume = 1;
    bool paused = false;
    bool finished = false;
    // The first update has run.
    bool started = false;
    // The loop mode wrapped, reflected or clamped the head in this update.
    bool wrapped = false;
    // The evaluation node of the first visible top-level track; the others
    // follow through its `next` links.
    TrackEvalNode* firstNode = nullptr;
    int32_t cachedElementId = -1;
    // One entry per audio or instance key path (see SequenceEvalPath.h).
    std::unordered_map<SequenceKeyPath, AudioTrackState, SequenceKeyPathHash> audioStates;
    std::unordered_map<SequenceKeyPath, InstanceTrackState, SequenceKeyPathHash> instanceStates;
    // Per particle track id: the system its drawing made (-1 none) and the
    // key data it was last drawn with.
    std::unordered_map<int32_t, int32_t> particleSystems;
    std::unordered_map<int32_t, const CTrackKeyBase*> particleKeys;
};

// The instance table: slots indexed by instance id, grown by doubling, the
// lowest empty slot reused; every entry is a collector root while listed.
// A new instance at its defaults entered in the table; null when no slot.
CSequenceInstance* SequenceManager_CreateInstance();
// The instance in the slot; null outside the table or for an empty slot.
CSequenceInstance* SequenceManager_GetInstance(int32_t id);
// Empties the instance's slot and hands it to the collector; an instance
// not in the table changes nothing (the live count stays right).
void SequenceManager_DestroyInstance(CSequenceInstance* instance);
int32_t SequenceManager_InstanceSlotCount();
int32_t SequenceManager_InstanceLiveCount();
// Hands every instance to the collector and empties the table.
void SequenceManager_FreeInstances();
