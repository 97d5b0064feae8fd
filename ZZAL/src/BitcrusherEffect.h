#pragma once
// Sample-and-hold rate reduction and amplitude quantisation, mixed with the
// dry signal.
#include "ZZAL/src/AudioEffect.h"

class BitcrusherEffect : public AudioEffect {
public:
    BitcrusherEffect(const double* params, const DeviceFormat& format);

    void OnDeviceChange(const DeviceFormat&) override {}
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

private:
    OnePoleSmoother gain_;
    int32_t factor_ = 1;      // hold length in frames
    int32_t resolution_ = 8;  // bits
    RampedParam mix_;
    double held_[kMaxEffectChannels] = {};
    int32_t counter_ = 0;
};
