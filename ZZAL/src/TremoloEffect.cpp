/*
 * Blends each sample with a copy of itself multiplied by its channel's oscillator. The setters
 * clamp a parameter and pass it to the oscillators or the intensity smoother, and the constructor
 * runs them once with the sample rate already in place. Process then steps the smoother once per
 * frame and each channel in use once per frame, so the sweep follows frames, not calls.
 */
#include "ZZAL/src/TremoloEffect.h"
#include <algorithm>

namespace {

enum TremoloParam { kTremoloBypass, kTremoloRate, kTremoloIntensity, kTremoloOffset, kTremoloShape };

double TremoloClamped(int index, double value) { return AudioEffect_ClampParam(AudioEffectType::Tremolo, index, value); }

}  // namespace

TremoloEffect::TremoloEffect(const double* params, const DeviceFormat& format) {
    intensity_.Reset(0.0);
    OnDeviceChange(format);
    SetBypass(params[kTremoloBypass]);
    SetRate(params[kTremoloRate]);
    SetOffset(params[kTremoloOffset]);
    SetShape(params[kTremoloShape]);
    // Resets the smoother to the starting intensity, where a later SetParam only moves its target.
    intensity_.Reset(TremoloClamped(kTremoloIntensity, params[kTremoloIntensity]));
}

void TremoloEffect::SetRate(double value) {
    double rate = TremoloClamped(kTremoloRate, value);
    for (LFO& oscillator : oscillators_) oscillator.SetFrequency(rate);
}

void TremoloEffect::SetOffset(double value) {
    double offset = TremoloClamped(kTremoloOffset, value);
    // Odd channels alone take the offset: of four channels, 1 and 3 shift while 0 and 2 stay in
    // step.
    for (int k = 1; k < kMaxEffectChannels; k += 2) oscillators_[k].SetPhaseOffset(offset);
}

// The oscillator truncates and clamps the shape itself.
void TremoloEffect::SetShape(double value) {
    for (LFO& oscillator : oscillators_) oscillator.SetShape(value);
}

void TremoloEffect::SetParam(int index, double value) {
    switch (index) {
        case kTremoloBypass: SetBypass(value); break;
        case kTremoloRate: SetRate(value); break;
        case kTremoloIntensity: intensity_.target = TremoloClamped(kTremoloIntensity, value); break;
        case kTremoloOffset: SetOffset(value); break;
        case kTremoloShape: SetShape(value); break;
        default: break;
    }
}

void TremoloEffect::OnDeviceChange(const DeviceFormat& format) {
    for (LFO& oscillator : oscillators_) oscillator.SetSampleRate(format.sampleRate);
    // Read before the loop, which rewrites channel 0 as well.
    double lead = oscillators_[0].Phase();
    for (LFO& oscillator : oscillators_) oscillator.SetPhase(lead + oscillator.PhaseOffset());
}

void TremoloEffect::Process(float* buffer, int channels, int frames) {
    const int n = std::min(channels, kMaxEffectChannels);
    if (n < 1) {
        // Without channels the intensity still moves on by the block's frames.
        for (int frame = 0; frame < frames; ++frame) intensity_.Advance();
        return;
    }
    const bool bypassed = IsBypassed();
    for (int frame = 0; frame < frames; ++frame) {
        double c = intensity_.Advance();
        float* sample = buffer + static_cast<size_t>(frame) * n;
        for (int k = 0; k < n; ++k) {
            double v = oscillators_[k].Tick();
            // The oscillator has ticked by now, so its phase keeps running through a bypass.
            if (bypassed) continue;
            double x = sample[k];
            // With c 0.5, v 0.2 and x 1.0 the result is 0.5 + 0.1 = 0.6; c 0 leaves the sample as
            // it was.
            sample[k] = static_cast<float>(static_cast<float>(x * (1.0 - c)) + v * x * c);
        }
    }
}
