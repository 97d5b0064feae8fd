/*
 * Adds reverberation to interleaved float samples in place. Each channel feeds its input to eight
 * parallel combs, sums their outputs, passes the sum through four allpasses in series and blends
 * the result with the dry signal. Size and damping are kept as members as well as in the filters,
 * so channels added by a later device change start with the current settings. channelCount_
 * decides which entries of the filter arrays are in use and is also the frame stride.
 */
#include "ZZAL/src/Reverb1Effect.h"
#include "ZZAL/src/ZZALHost.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The order is the index into the constructor's parameters and into SetParam.
enum ReverbParam { kReverbBypass, kReverbSize, kReverbDamp, kReverbMix };

// Tunings in samples, not scaled with the device rate: [parity][comb or allpass].
constexpr int32_t kCombTunings[2][Reverb1Effect::kCombsPerChannel] = {
    {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}, {1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640}};
// The second row, for odd channels, is 23 samples longer throughout (556 becomes 579), so
// neighbouring channels get different tails from the same input.
constexpr int32_t kAllpassTunings[2][Reverb1Effect::kAllpassesPerChannel] = {{556, 441, 341, 225},
                                                                              {579, 464, 364, 248}};
// The single-precision values of 0.28, 0.7 and 0.4, widened.
constexpr double kRoomScale = 0.2800000011920929;
constexpr double kRoomOffset = 0.699999988079071;
constexpr double kDampScale = 0.4000000059604645;
constexpr float kInputScale = 0.015f;
constexpr float kAllpassFeedback = 0.5f;

double ReverbClamped(int index, double value) { return AudioEffect_ClampParam(AudioEffectType::Reverb1, index, value); }

float* ZeroedFloats(int32_t count) {
    auto* floats = static_cast<float*>(ZZAL_Alloc(static_cast<uint64_t>(count) * sizeof(float)));
    // Delay memory must start silent, or the first trip through it would play whatever the memory
    // held.
    if (floats) memset(floats, 0, static_cast<size_t>(count) * sizeof(float));
    return floats;
}

// Zero and subnormal values become 0: a decaying tail would otherwise spend
// its time on subnormal arithmetic.
inline float FlushSubnormal(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    // The mask selects the exponent bits, which are all zero just for zeros and subnormals.
    return (bits & 0x7F800000u) == 0 ? 0.0f : value;
}

inline void AdvanceIndex(int32_t& index, int32_t size) {
    if (++index >= size) index = 0;
}

}  // namespace

Reverb1Effect::Reverb1Effect(const double* params, const DeviceFormat& format) {
    // No channels exist yet, so these calls only store the derived values; OnDeviceChange, which
    // must come last, builds the filters from them.
    SetBypass(params[kReverbBypass]);
    SetSize(params[kReverbSize]);
    SetDamp(params[kReverbDamp]);
    mix_.Reset(static_cast<float>(ReverbClamped(kReverbMix, params[kReverbMix])));
    OnDeviceChange(format);
}

Reverb1Effect::~Reverb1Effect() {
    for (int channel = 0; channel < channelCount_; ++channel) FreeChannel(channel);
}

void Reverb1Effect::SetSize(double value) {
    // A size of 0.5 gives a feedback of 0.5 * 0.28 + 0.7 = 0.84.
    roomFeedback_ = static_cast<float>(ReverbClamped(kReverbSize, value) * kRoomScale + kRoomOffset);
    float feedback = std::clamp(roomFeedback_, 0.0f, 1.0f);
    for (int i = 0; i < channelCount_ * kCombsPerChannel; ++i) combs_[i].feedback = feedback;
}

// The two weights add up to 1, so the lowpass inside the comb leaves a steady signal's level
// alone. A damping of 0.5 gives 0.2 for the stored value and 0.8 for the new one.
void Reverb1Effect::SetDamp(double value) {
    damp_ = static_cast<float>(ReverbClamped(kReverbDamp, value) * kDampScale);
    float damp1 = std::clamp(damp_, 0.0f, 1.0f);
    for (int i = 0; i < channelCount_ * kCombsPerChannel; ++i) {
        combs_[i].damp1 = damp1;
        combs_[i].damp2 = 1.0f - damp1;
    }
}

void Reverb1Effect::SetParam(int index, double value) {
    switch (index) {
        case kReverbBypass: SetBypass(value); break;
        case kReverbSize: SetSize(value); break;
        case kReverbDamp: SetDamp(value); break;
        case kReverbMix: mix_.SetTarget(ReverbClamped(kReverbMix, value)); break;
        default: break;
    }
}

// Meant for entries that own no buffers, as they are overwritten without freeing. Channel 3 takes
// the odd tunings and combs 24 to 31.
void Reverb1Effect::AddChannel(int channel) {
    int parity = channel & 1;
    float damp1 = std::clamp(damp_, 0.0f, 1.0f);
    for (int i = 0; i < kCombsPerChannel; ++i) {
        CombFilter& comb = combs_[channel * kCombsPerChannel + i];
        comb = CombFilter{};
        comb.size = kCombTunings[parity][i];
        comb.buffer = ZeroedFloats(comb.size);
        comb.feedback = std::clamp(roomFeedback_, 0.0f, 1.0f);
        comb.damp1 = damp1;
        comb.damp2 = 1.0f - damp1;
    }
    for (int i = 0; i < kAllpassesPerChannel; ++i) {
        AllpassFilter& allpass = allpasses_[channel * kAllpassesPerChannel + i];
        allpass = AllpassFilter{};
        allpass.size = kAllpassTunings[parity][i];
        allpass.buffer = ZeroedFloats(allpass.size);
        allpass.feedback = kAllpassFeedback;
    }
}

void Reverb1Effect::FreeChannel(int channel) {
    for (int i = 0; i < kCombsPerChannel; ++i) {
        CombFilter& comb = combs_[channel * kCombsPerChannel + i];
        ZZAL_Free(comb.buffer);
        // Clearing the entry nulls its buffer, so it cannot be freed twice.
        comb = CombFilter{};
    }
    for (int i = 0; i < kAllpassesPerChannel; ++i) {
        AllpassFilter& allpass = allpasses_[channel * kAllpassesPerChannel + i];
        ZZAL_Free(allpass.buffer);
        allpass = AllpassFilter{};
    }
}

void Reverb1Effect::OnDeviceChange(const DeviceFormat& format) {
    // The upper limit is the size of the filter arrays. At most one of the loops below runs: going
    // from 2 to 6 channels adds 2 to 5, going back frees them.
    int32_t count = std::clamp(format.channels, 0, kMaxEffectChannels);
    for (int channel = channelCount_; channel < count; ++channel) AddChannel(channel);
    for (int channel = count; channel < channelCount_; ++channel) FreeChannel(channel);
    channelCount_ = count;
}

void Reverb1Effect::Process(float* buffer, int channels, int frames) {
    const int n = channelCount_;
    if (n < 1 || frames < 1) {
        // The mix ramp moves on by frames even with no channel to process.
        for (int frame = 0; frame < frames; ++frame) mix_.Advance();
        return;
    }
    // The stride is the reverb's own channel count; a block given with fewer
    // channels than that is read no further than its end.
    int64_t samples = static_cast<int64_t>(std::max(channels, 0)) * frames;
    // With 6 reverb channels, a block of 2 channels and 480 frames holds 960 samples, so 160
    // frames are processed; the remaining rounds only advance the mix.
    int processed = static_cast<int>(std::min<int64_t>(frames, samples / n));
    for (int frame = 0; frame < frames; ++frame) {
        float mix = mix_.Advance();
        if (frame >= processed) continue;
        // Bypass mutes the wet part, but the filters keep running, so their memory stays current
        // for when it is lifted.
        float wet = IsBypassed() ? 0.0f : mix;
        float dry = 1.0f - wet;
        float* sample = buffer + static_cast<size_t>(frame) * n;
        for (int k = 0; k < n; ++k) {
            float x = sample[k];
            float input = x * kInputScale;
            float sum = 0.0f;
            for (CombFilter* comb = combs_ + k * kCombsPerChannel, *end = comb + kCombsPerChannel; comb != end; ++comb) {
                // A filter whose allocation failed is left out and the others carry on.
                if (!comb->buffer) continue;
                float out = FlushSubnormal(comb->buffer[comb->index]);
                comb->store = FlushSubnormal(comb->store * comb->damp1 + out * comb->damp2);
                // Written after the read, so the value just taken is as many samples old as the
                // buffer is long.
                comb->buffer[comb->index] = input + comb->store * comb->feedback;
                AdvanceIndex(comb->index, comb->size);
                sum += out;
            }
            float v = sum;
            for (AllpassFilter* allpass = allpasses_ + k * kAllpassesPerChannel, *end = allpass + kAllpassesPerChannel;
                 allpass != end; ++allpass) {
                if (!allpass->buffer) continue;
                float b = FlushSubnormal(allpass->buffer[allpass->index]);
                // The buffer takes the incoming v; only afterwards does v become this stage's
                // output and the next one's input.
                allpass->buffer[allpass->index] = b * allpass->feedback + v;
                AdvanceIndex(allpass->index, allpass->size);
                v = b - v;
            }
            sample[k] = x * dry + v * wet;
        }
    }
}
