#include "ZZAL/src/BiquadEffect.h"
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

enum BiquadParam { kBiquadBypass, kBiquadFrequency, kBiquadQ, kBiquadGain };

constexpr double kLowestFrequency = 10.0;
// 2π as a float, widened: the angle the coefficients are computed from.
constexpr double kTwoPi = static_cast<double>(6.2831854820251465f);

bool HasGain(BiquadEffect::Shape shape) {
    return shape == BiquadEffect::Shape::Peak || shape == BiquadEffect::Shape::LowShelf ||
           shape == BiquadEffect::Shape::HighShelf;
}

// The q and gain rows are the same for every filter that has them.
double ClampQ(double value) { return AudioEffect_ClampParam(AudioEffectType::PeakEQ, kBiquadQ, value); }
double ClampGain(double value) { return AudioEffect_ClampParam(AudioEffectType::PeakEQ, kBiquadGain, value); }

}  // namespace

BiquadEffect::BiquadEffect(Shape shape, const double* params, const DeviceFormat& format)
    : shape_(shape), sampleRate_(format.sampleRate) {
    SetBypass(params[kBiquadBypass]);
    SetFrequency(params[kBiquadFrequency]);
    q_ = ClampQ(params[kBiquadQ]);
    Recompute();
    if (HasGain(shape_)) {
        gain_ = ClampGain(params[kBiquadGain]);
        Recompute();
    }
}

void BiquadEffect::SetFrequency(double value) {
    // The device's upper bound first, then the lowest frequency, which wins
    // when the device is slower than that (or absent).
    double upper = 0.45 * sampleRate_;
    frequency_ = std::isnan(value) ? kLowestFrequency : std::max(kLowestFrequency, std::min(value, upper));
    Recompute();
}

void BiquadEffect::SetParam(int index, double value) {
    switch (index) {
        case kBiquadBypass: SetBypass(value); break;
        case kBiquadFrequency: SetFrequency(value); break;
        case kBiquadQ:
            q_ = ClampQ(value);
            Recompute();
            break;
        case kBiquadGain:
            if (!HasGain(shape_)) break;
            gain_ = ClampGain(value);
            Recompute();
            break;
        default: break;
    }
}

void BiquadEffect::OnDeviceChange(const DeviceFormat& format) {
    // The frequency stays as it was set, also above the new rate's bound.
    sampleRate_ = format.sampleRate;
    Recompute();
}

void BiquadEffect::Recompute() {
    // Without a device rate there is no angle to filter at: the input passes
    // until a rate is known, rather than every coefficient becoming NaN.
    b0_ = 1.0;
    b1_ = b2_ = a1_ = a2_ = 0.0;
    if (sampleRate_ <= 0) return;
    double w0 = kTwoPi * frequency_ / sampleRate_;
    double c = std::cos(w0);
    double s = std::sin(w0);
    double alpha = s / (2.0 * q_);
    double A = std::sqrt(gain_);
    double t = 2.0 * std::sqrt(A) * alpha;
    double a0 = 1.0, b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    switch (shape_) {
        case Shape::LowPass:
            a0 = 1 + alpha, b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Shape::HighPass:
            a0 = 1 + alpha, b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case Shape::Peak:
            a0 = 1 + alpha / A, b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A, a1 = -2 * c, a2 = 1 - alpha / A;
            break;
        case Shape::LowShelf:
            a0 = (A + 1) + (A - 1) * c + t;
            b0 = A * ((A + 1) - (A - 1) * c + t);
            b1 = 2 * A * ((A - 1) - (A + 1) * c);
            b2 = A * ((A + 1) - (A - 1) * c - t);
            a1 = -2 * ((A - 1) + (A + 1) * c);
            a2 = (A + 1) + (A - 1) * c - t;
            break;
        case Shape::HighShelf:
            a0 = (A + 1) - (A - 1) * c + t;
            b0 = A * ((A + 1) + (A - 1) * c + t);
            b1 = -2 * A * ((A - 1) + (A + 1) * c);
            b2 = A * ((A + 1) + (A - 1) * c - t);
            a1 = 2 * ((A - 1) - (A + 1) * c);
            a2 = (A + 1) - (A - 1) * c - t;
            break;
    }
    double next[5] = {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    // A gain so large that the shelf's terms overflow leaves the input as it is.
    for (double coefficient : next)
        if (!std::isfinite(coefficient)) return;
    b0_ = next[0], b1_ = next[1], b2_ = next[2], a1_ = next[3], a2_ = next[4];
}

namespace {

struct BiquadCoefficients {
    double b0, b1, b2, a1, a2;
};

// Runs `Lanes` neighbouring channels through the whole block at once: their
// histories are independent, so the lanes' recursions overlap in time while
// each keeps its history in registers. Every sample is computed exactly as
// one channel at a time would compute it.
template <int Lanes>
void FilterChannels(float* first, int stride, int frames, const BiquadCoefficients& k, bool bypassed, float* x1s,
                    float* x2s, float* y1s, float* y2s) {
    float x1[Lanes], x2[Lanes], y1[Lanes], y2[Lanes];
    for (int l = 0; l < Lanes; ++l) x1[l] = x1s[l], x2[l] = x2s[l], y1[l] = y1s[l], y2[l] = y2s[l];
    float* sample = first;
    for (int frame = 0; frame < frames; ++frame, sample += stride) {
        for (int l = 0; l < Lanes; ++l) {
            float x = sample[l];
            double y = ((x2[l] * k.b2 + (x1[l] * k.b1 + x * k.b0)) - y1[l] * k.a1) - y2[l] * k.a2;
            // A huge gain must not overflow into an infinity, whose history
            // would turn every later sample into NaN: the output stops at the
            // largest float. (A branch the predictor takes out of the
            // recursion's path, where a clamp would lengthen it.)
            float out = static_cast<float>(y);
            if (__builtin_expect(std::isinf(out), 0)) out = std::copysign(FLT_MAX, out);
            x2[l] = x1[l];
            x1[l] = x;
            y2[l] = y1[l];
            y1[l] = out;
            if (!bypassed) sample[l] = y1[l];
        }
    }
    for (int l = 0; l < Lanes; ++l) x1s[l] = x1[l], x2s[l] = x2[l], y1s[l] = y1[l], y2s[l] = y2[l];
}

}  // namespace

void BiquadEffect::Process(float* buffer, int channels, int frames) {
    int n = std::min(channels, kMaxEffectChannels);
    if (n < 1 || frames < 1) return;
    const bool bypassed = IsBypassed();
    const BiquadCoefficients k{b0_, b1_, b2_, a1_, a2_};
    int first = 0;
    for (; first + 2 <= n; first += 2)
        FilterChannels<2>(buffer + first, n, frames, k, bypassed, x1_ + first, x2_ + first, y1_ + first, y2_ + first);
    if (first < n)
        FilterChannels<1>(buffer + first, n, frames, k, bypassed, x1_ + first, x2_ + first, y1_ + first, y2_ + first);
}
