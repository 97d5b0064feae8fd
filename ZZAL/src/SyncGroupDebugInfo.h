#pragma once
// What the sync-group debug view shows of one group: filled by the engine
// into a record and a track array that the caller provides.
#include <cstdint>

struct SyncGroupTrackDebugInfo {
    int32_t trackIndex;
    const char* name;  // the asset's name, "NULL" without an asset; valid until the asset goes
    int32_t channels;
    int32_t sampleRate;
    int64_t streamLength;  // frames of the open stream while the source has started, else 0
    int64_t trackTotal;
    bool silent;  // the asset's gain is 0
};

struct SyncGroupDebugInfo {
    int32_t groupCount;  // slots of the sync-group table
    int32_t groupIndex;
    int32_t sourceState;  // 0 initial, 1 playing, 2 paused, 3 stopped
    int64_t decodedFrames;
    int32_t queuedBuffers;
    int32_t underruns;
    float bufferProgress;  // share of the playing buffer already heard, scaled as the view draws it
    int32_t trackCount;
    SyncGroupTrackDebugInfo* tracks;  // at least trackCount entries
};
