#pragma once
// A feedback delay of up to five seconds whose time, feedback and mix glide
// over 720 frames; a time between two frames reads between them.
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/DelayLine.h"

class DelayEffect final : public AudioEffect {
public:
    DelayEffect(const double* params, const DeviceFormat& format);

    // Sizes the line for five seconds at the new rate, clearing it.
    void OnDeviceChange(const DeviceFormat& format) override;
    // Every channel given is processed (no limit of 8), but never more than
    // the line was sized for at the last device change.
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

    const DelayLine& Line() const { return line_; }

private:
    RampedParam time_;
    RampedParam feedback_;
    RampedParam mix_;
    DelayLine line_;
};
