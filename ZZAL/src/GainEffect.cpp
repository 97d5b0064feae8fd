#include "ZZAL/src/GainEffect.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

GainEffect::GainEffect() { gain_.Reset(1.0); }

GainEffect::GainEffect(const double* params, const DeviceFormat&) {
    SetBypass(params[0]);
    SetGain(params[1]);
}

void GainEffect::SetGain(double gain) { gain_.Reset(std::isnan(gain) ? 0.0 : std::clamp(gain, 0.0, DBL_MAX)); }

void GainEffect::SetParam(int index, double value) {
    if (index == 0)
        SetBypass(value);
    else if (index == 1)
        SetGain(value);
}

void GainEffect::Process(float* buffer, int channels, int frames) {
    if (frames < 1) return;
    // A smoother that has come to rest gives every frame the gain it holds
    // (the usual case of a bus gain stage): one product per sample, and none
    // at all for a gain of exactly 1, whose product gives the sample back.
    if (gain_.AtRest()) {
        double gain = gain_.current;
        if (IsBypassed() || channels < 1 || gain == 1.0) return;
        size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(channels);
        for (size_t i = 0; i < samples; ++i) buffer[i] = static_cast<float>(buffer[i] * gain);
        return;
    }
    for (int frame = 0; frame < frames; ++frame) {
        double gain = gain_.Advance();
        if (IsBypassed() || channels < 1) continue;
        float* sample = buffer + static_cast<size_t>(frame) * channels;
        for (int c = 0; c < channels; ++c) sample[c] = static_cast<float>(sample[c] * gain);
    }
}
