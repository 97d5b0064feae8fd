// The device the offline render programs mix into, as a device's thread
// would: 48 kHz float stereo with its panning set up and a context current,
// a clock that moves on by exactly one block before each block is mixed,
// and the whole result kept as interleaved samples for FloatWavFile.h.
#pragma once
#include "ZZAL/src/ALCdevice.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALMix.h"
#include "ZZAL/src/ZZALPanning.h"
#include <cstdint>
#include <vector>

namespace audio_render {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 800;  // one 60 Hz frame
constexpr int64_t kBlockNs = 1000000000LL * kBlock / kRate;

// The engine's clock reads a plain function, so the time is one global.
inline int64_t g_nowNs = 1000000000;
inline int64_t RenderClock() { return g_nowNs; }

class OfflineDevice {
public:
    // A device for `seconds` of output, whose clock moves `blockNs` a block.
    explicit OfflineDevice(double seconds, int64_t blockNs = kBlockNs)
        : blocks(static_cast<int>(seconds * kRate / kBlock)),
          rendered(static_cast<size_t>(blocks) * kBlock * 2, 0.0f),
          m_blockNs(blockNs) {
        AudioClock_SetNowFunction(RenderClock);
        device.format = ZZAL_FORMAT_STEREO_FLOAT32;
        device.frequency = kRate;
        zzalSetUpPanning(&device);
        zzalcMakeContextCurrent(zzalcCreateContext(&device));
    }

    // Moves the clock on by a block, mixes block `index` of the output and
    // advances the sources past it.
    void MixBlock(int index) {
        g_nowNs += m_blockNs;
        zzalMixDevice(&device, rendered.data() + static_cast<size_t>(index) * kBlock * 2, kBlock);
        zzalAdvanceSources(&device, kBlock);
    }

    ALCdevice_struct device;
    const int blocks;
    std::vector<float> rendered;

private:
    int64_t m_blockNs;
};

}  // namespace audio_render
