#pragma once
// A playing sequence as scripts see it ("SequenceInstance"): which sequence
// it plays, its play head, direction, speed and volume, and the evaluation
// nodes of its active tracks. The playback that moves the head and fills
// the nodes is the layers' (sequence elements).
#include <cstdint>

#include "Files/Sequence/SequenceBase.h"

class CSequenceInstance : public CSequenceBaseClass {
public:
    CSequenceInstance();
    ~CSequenceInstance() override;

    bool Mark(uint32_t* bits, int32_t bitCount) override;

    int32_t id = -1;
    int32_t sequenceIndex = -1;
    float headPosition = 0;
    float previousHeadPosition = 0;
    float headDirection = 1;
    float speedScale = 1;
    float volume = 1;
    bool paused = false;
    bool finished = false;
    // The evaluation nodes of the active tracks, in list order (owned array).
    ZZObjectBase** activeTracks = nullptr;
    int32_t activeTrackCount = 0;
    int32_t cachedElementId = -1;
};
