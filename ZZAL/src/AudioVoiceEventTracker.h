#pragma once
// Which sound instances have finished: a start record per play under its
// source, a pending queue of sources whose oldest play has ended (fed by the
// main thread's stops and by the mixing thread's report of sources that ran
// out), and the finished events the tick moves out of it for the runner.
#include "ZZAL/src/AudioMutex.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

struct AudioStoppedEvent {
    int32_t instanceId;
    int32_t assetIndex;
    uint8_t wasStopped;  // 1: the engine stopped it; 0: it played to its end
};

class AudioVoiceEventTracker {
public:
    AudioVoiceEventTracker();
    ~AudioVoiceEventTracker();
    AudioVoiceEventTracker(const AudioVoiceEventTracker&) = delete;
    AudioVoiceEventTracker& operator=(const AudioVoiceEventTracker&) = delete;

    void AddStart(uint32_t source, int32_t instanceId, int32_t assetIndex);
    void MarkStopped(uint32_t source);
    // From the mixing thread, and from the Ogg manager's update for a
    // stream that ended without its source playing out.
    void ReportFinished(const uint32_t* sources, int32_t count);
    void Tick();
    // Every play still recorded finishes as stopped.
    void Clear();
    // Main thread only; false when no event is ready.
    bool Pop(AudioStoppedEvent& out);

private:
    // The plays recorded under one source, oldest first, and how many of
    // them (the oldest) are in the pending queue already.
    struct SourcePlays {
        std::deque<AudioStoppedEvent> starts;
        size_t pending = 0;
    };
    // The source's plays when one of them is not pending yet, else null
    // (caller holds the lock).
    SourcePlays* WithUnfinishedStart(uint32_t source);

    std::map<uint32_t, SourcePlays> sources_;
    std::deque<uint32_t> pending_;
    std::deque<AudioStoppedEvent> finished_;
    AudioMutex mutex_;
};

// Made by the engine's start, freed by its shutdown; null in between.
extern AudioVoiceEventTracker* g_AudioVoiceEvents;
