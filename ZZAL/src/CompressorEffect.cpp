/*
 * Measures each frame's loudest channel, smooths how far it lies above the threshold, and turns
 * that excess into one gain for all channels. SetParam stores targets and atomics; Process picks
 * up threshold and ratio once per block, but attack and release on every frame through
 * UpdateFollower. The envelope carries over from block to block, so the reduction continues across
 * calls.
 */
#include "ZZAL/src/CompressorEffect.h"
#include <algorithm>
#include <cmath>

namespace {

// The share of the remaining gap kept after one frame; after the given time about 37% is left. At
// 48000 Hz and 0.05 s that is exp(-1/2400), about 0.9996.
double FollowerCoefficient(int32_t rate, double seconds) { return std::exp(-1.0 / (rate * seconds)); }

enum CompressorParam { kCompBypass, kCompIngain, kCompThreshold, kCompRatio, kCompAttack, kCompRelease, kCompOutgain };

}  // namespace

CompressorEffect::CompressorEffect(const double* params, const DeviceFormat& format) {
    // These times only seed the follower: the first frame processed recomputes a coefficient whose
    // time differs from the parameter.
    follower_.attackRate = follower_.releaseRate = format.sampleRate;
    follower_.attackTime = 0.05;
    follower_.releaseTime = 0.25;
    follower_.attackCoefficient = FollowerCoefficient(format.sampleRate, follower_.attackTime);
    follower_.releaseCoefficient = FollowerCoefficient(format.sampleRate, follower_.releaseTime);
    SetBypass(params[kCompBypass]);
    threshold_.store(AudioEffect_ClampParam(AudioEffectType::Compressor, kCompThreshold, params[kCompThreshold]));
    ratio_.store(AudioEffect_ClampParam(AudioEffectType::Compressor, kCompRatio, params[kCompRatio]));
    attack_.store(AudioEffect_ClampParam(AudioEffectType::Compressor, kCompAttack, params[kCompAttack]));
    release_.store(AudioEffect_ClampParam(AudioEffectType::Compressor, kCompRelease, params[kCompRelease]));
    ingain_.Reset(AudioEffect_ClampParam(AudioEffectType::Compressor, kCompIngain, params[kCompIngain]));
    outgain_.Reset(AudioEffect_ClampParam(AudioEffectType::Compressor, kCompOutgain, params[kCompOutgain]));
}

void CompressorEffect::SetParam(int index, double value) {
    if (index < 0 || index > kCompOutgain) return;
    if (index == kCompBypass) return SetBypass(value);
    double clamped = AudioEffect_ClampParam(AudioEffectType::Compressor, index, value);
    switch (index) {
        case kCompIngain: ingain_.target = clamped; break;
        case kCompThreshold: threshold_.exchange(clamped); break;
        case kCompRatio: ratio_.exchange(clamped); break;
        case kCompAttack: attack_.exchange(clamped); break;
        case kCompRelease: release_.exchange(clamped); break;
        case kCompOutgain: outgain_.target = clamped; break;
    }
}

void CompressorEffect::UpdateFollower() {
    double attack = attack_.load();
    // This runs on every frame, so the exponential is taken again only when the time has changed.
    if (follower_.attackTime != attack) {
        follower_.attackCoefficient = FollowerCoefficient(follower_.attackRate, attack);
        follower_.attackTime = attack;
    }
    double release = release_.load();
    if (follower_.releaseTime != release) {
        follower_.releaseCoefficient = FollowerCoefficient(follower_.releaseRate, release);
        follower_.releaseTime = release;
    }
}

void CompressorEffect::Process(float* buffer, int channels, int frames) {
    int n = std::min(channels, kMaxEffectChannels);
    // A block sees the threshold and ratio as they were when it began.
    double thresholdLevel = 20.0 * std::log10(threshold_.load());
    double ratio = ratio_.load();
    for (int frame = 0; frame < frames; ++frame) {
        float* x = n > 0 ? buffer + static_cast<size_t>(frame) * n : buffer;
        double gi = ingain_.Advance();
        double s[kMaxEffectChannels] = {};
        double peak = 0.0;
        for (int k = 0; k < n; ++k) {
            s[k] = x[k] * gi;
            peak = std::max(peak, std::fabs(s[k]));
        }
        double over = 20.0 * std::log10(peak) - thresholdLevel;
        // Silence gives minus infinity and a threshold of 0 plus infinity; either would spoil the
        // envelope, so both count as no excess, as do NaN and levels below the threshold.
        if (!(over >= 0.0) || std::isinf(over)) over = 0.0;
        UpdateFollower();
        double coefficient = over > envelope_ ? follower_.attackCoefficient : follower_.releaseCoefficient;
        envelope_ = over + (envelope_ - over) * coefficient;
        // The envelope is already updated, so leaving bypass starts from the current level.
        if (IsBypassed()) continue;
        // An envelope of 12 dB at ratio 4 is to come out as 3 dB, so the gain is -9 dB, a factor
        // of about 0.355.
        double reduction = std::pow(10.0, (envelope_ / ratio - envelope_) / 20.0);
        double go = outgain_.Advance();
        for (int k = 0; k < n; ++k) x[k] = static_cast<float>(s[k] * reduction * go);
    }
}
