/*
 * Takes one sample per channel every factor_ frames, holds it, rounds it to the current resolution
 * and blends it with the dry input in place. Gain and mix glide per frame, while factor and
 * resolution switch directly. Held samples and counter outlast a block, so a hold can span two
 * Process calls.
 */
#include "ZZAL/src/BitcrusherEffect.h"
#include <algorithm>
#include <cmath>

namespace {

enum BitcrusherParam { kCrushBypass, kCrushGain, kCrushFactor, kCrushResolution, kCrushMix };

int32_t IntegerParam(int index, double value) {
    return static_cast<int32_t>(AudioEffect_ClampParam(AudioEffectType::Bitcrusher, index, value));
}

}  // namespace

BitcrusherEffect::BitcrusherEffect(const double* params, const DeviceFormat&) {
    SetBypass(params[kCrushBypass]);
    gain_.Reset(AudioEffect_ClampParam(AudioEffectType::Bitcrusher, kCrushGain, params[kCrushGain]));
    factor_ = IntegerParam(kCrushFactor, params[kCrushFactor]);
    resolution_ = IntegerParam(kCrushResolution, params[kCrushResolution]);
    mix_.Reset(static_cast<float>(AudioEffect_ClampParam(AudioEffectType::Bitcrusher, kCrushMix, params[kCrushMix])));
}

void BitcrusherEffect::SetParam(int index, double value) {
    switch (index) {
        case kCrushBypass: SetBypass(value); break;
        case kCrushGain: gain_.target = AudioEffect_ClampParam(AudioEffectType::Bitcrusher, kCrushGain, value); break;
        case kCrushFactor: factor_ = IntegerParam(kCrushFactor, value); break;
        case kCrushResolution: resolution_ = IntegerParam(kCrushResolution, value); break;
        case kCrushMix: mix_.SetTarget(AudioEffect_ClampParam(AudioEffectType::Bitcrusher, kCrushMix, value)); break;
        default: break;
    }
}

void BitcrusherEffect::Process(float* buffer, int channels, int frames) {
    int n = std::min(channels, kMaxEffectChannels);
    // A block sees the resolution as it was when it began.
    double levels = std::ldexp(1.0, resolution_ - 1);
    for (int frame = 0; frame < frames; ++frame) {
        double g = gain_.Advance();
        double m = mix_.Advance();
        float* x = n > 0 ? buffer + static_cast<size_t>(frame) * n : buffer;
        for (int k = 0; k < n; ++k) {
            if (counter_ == 0) {
                double taken = x[k] * g;
                // std::clamp would pass NaN on, so it is caught first and becomes -1.
                held_[k] = std::isnan(taken) ? -1.0 : std::clamp(taken, -1.0, 1.0);
            }
            // Bypass leaves the samples alone, but capture, smoothing and the counter keep
            // running.
            if (IsBypassed()) continue;
            // Positive values get one step fewer, so the ends land exactly on 1 and -1: at 8 bits,
            // 0.5 becomes 64/127 and -0.5 becomes -64/128.
            double q = held_[k] > 0.0 ? levels - 1.0 : levels;
            held_[k] = std::round(held_[k] * q) / q;
            x[k] = static_cast<float>(held_[k] * m + static_cast<float>(x[k] * (1.0 - m)));
        }
        // With a factor of 4 the counter runs 0, 1, 2, 3, 0; factor_ must not be 0 here.
        counter_ = (counter_ + 1) % factor_;
    }
}
