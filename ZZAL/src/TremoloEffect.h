#pragma once
// Amplitude modulation by one oscillator per channel; odd channels can run
// a phase offset behind the even ones.
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/LFO.h"

class TremoloEffect final : public AudioEffect {
public:
    TremoloEffect(const double* params, const DeviceFormat& format);

    // Takes the new rate and brings every channel back into step with
    // channel 0 plus its offset.
    void OnDeviceChange(const DeviceFormat& format) override;
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

private:
    void SetRate(double value);
    void SetOffset(double value);
    void SetShape(double value);

    OnePoleSmoother intensity_;
    LFO oscillators_[kMaxEffectChannels];
};
