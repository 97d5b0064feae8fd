#pragma once
// A smoothed linear gain over every channel it is given; also the gain stage
// each mixer bus runs after its effect slots.
#include "ZZAL/src/AudioEffect.h"

class GainEffect : public AudioEffect {
public:
    GainEffect();  // gain 1, as a bus's gain stage
    GainEffect(const double* params, const DeviceFormat& format);

    void OnDeviceChange(const DeviceFormat&) override {}
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

    // Clamped to [0, largest double]; takes effect at once (no glide).
    void SetGain(double gain);
    double GetGain() const { return gain_.target; }

private:
    OnePoleSmoother gain_;
};
