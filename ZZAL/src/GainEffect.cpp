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
    for (int frame = 0; frame < frames; ++frame) {
        double gain = gain_.Advance();
        if (IsBypassed() || channels < 1) continue;
        float* sample = buffer + static_cast<size_t>(frame) * channels;
        for (int c = 0; c < channels; ++c) sample[c] = static_cast<float>(sample[c] * gain);
    }
}
