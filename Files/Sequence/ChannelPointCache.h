#pragma once
// A parameter track's channels flattened into point lists, kept between
// lookups. A list is good while its keyframe store, the sequence length it
// was laid out for and the curve table are the ones it was built from, and
// nothing under the store (keyframes, their keys, the curves they name)
// took a stamp after it was built.
#include <cstdint>
#include <vector>

class CKeyFrameStore;

struct ChannelPoint {
    float x, y;
};

struct ChannelPoints {
    std::vector<ChannelPoint> points;
    const CKeyFrameStore* store = nullptr;
    int32_t builtAfter = 0;  // every stamp taken later is a change since
    uint32_t curveTableEdits = 0;
    float length = 0;
    bool built = false;
};

// Channels 0..3 (colour tracks use all four); a higher channel is laid out
// afresh at each lookup.
struct ChannelPointCache {
    static constexpr int32_t kChannels = 4;
    ChannelPoints channels[kChannels];
};
