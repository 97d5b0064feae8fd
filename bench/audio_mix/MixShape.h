#pragma once
// One shape of the mixing benchmark: how many sources, of which samples,
// and through which graph. Both renderers build the same sources from it.
#include <cstdint>
#include <vector>

constexpr int32_t kMixRate = 48000;
constexpr int32_t kMixBlock = 800;
constexpr float kMixPitch = 1.3f;

struct MixShape {
    int sources;
    int channels;  // 1 or 2, 16-bit samples
    int rate;
    bool fourBuses;  // four buses with a compressor and a bitcrusher each, else the main bus only
};

// One second of 16-bit samples per source, a different tone for each.
std::vector<int16_t> MixShapeSamples(const MixShape& shape, int source);
// Sources spread on a circle of radius 5 around the listener.
void MixShapePosition(const MixShape& shape, int source, float position[3]);

// Seconds to render `blocks` blocks of 800 frames, float stereo at 48 kHz.
double RenderWithEngine(const MixShape& shape, int blocks);
double RenderWithOpenAL(const MixShape& shape, int blocks);  // < 0 when OpenAL's loopback is missing
