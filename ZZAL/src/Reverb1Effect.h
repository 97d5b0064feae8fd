#pragma once
// A reverberator per channel of eight lowpass-feedback combs followed by
// four allpasses (the Freeverb arrangement), with fixed tunings in samples
// that differ between even and odd channels. All single precision.
#include "ZZAL/src/AudioEffect.h"

struct CombFilter {
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float damp1 = 0.0f;
    float damp2 = 0.0f;
    float feedback = 0.0f;
    float store = 0.0f;
};

struct AllpassFilter {
    float* buffer = nullptr;
    int32_t size = 0;
    int32_t index = 0;
    float feedback = 0.0f;
};

class Reverb1Effect final : public AudioEffect {
public:
    static constexpr int kCombsPerChannel = 8;
    static constexpr int kAllpassesPerChannel = 4;

    Reverb1Effect(const double* params, const DeviceFormat& format);
    ~Reverb1Effect() override;

    // Adds channels with fresh memory or frees those past the new count;
    // channels kept keep their state.
    void OnDeviceChange(const DeviceFormat& format) override;
    // Works on its own channel count, which is also the frame stride.
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

    int32_t ChannelCount() const { return channelCount_; }
    const CombFilter& Comb(int channel, int index) const { return combs_[channel * kCombsPerChannel + index]; }
    const AllpassFilter& Allpass(int channel, int index) const {
        return allpasses_[channel * kAllpassesPerChannel + index];
    }

private:
    void SetSize(double value);
    void SetDamp(double value);
    void AddChannel(int channel);
    void FreeChannel(int channel);

    CombFilter combs_[kMaxEffectChannels * kCombsPerChannel];
    AllpassFilter allpasses_[kMaxEffectChannels * kAllpassesPerChannel];
    RampedParam mix_;
    float roomFeedback_ = 0.0f;
    float damp_ = 0.0f;
    int32_t channelCount_ = 0;
};
