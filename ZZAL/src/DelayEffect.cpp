#include "ZZAL/src/DelayEffect.h"
#include <algorithm>

namespace {

enum DelayParam { kDelayBypass, kDelayTime, kDelayFeedback, kDelayMix };

constexpr float kLongestSeconds = 5.0f;

double DelayClamped(int index, double value) { return AudioEffect_ClampParam(AudioEffectType::Delay, index, value); }

}  // namespace

DelayEffect::DelayEffect(const double* params, const DeviceFormat& format) {
    time_.Reset(static_cast<float>(DelayClamped(kDelayTime, params[kDelayTime])));
    feedback_.Reset(static_cast<float>(DelayClamped(kDelayFeedback, params[kDelayFeedback])));
    mix_.Reset(static_cast<float>(DelayClamped(kDelayMix, params[kDelayMix])));
    SetBypass(params[kDelayBypass]);
    OnDeviceChange(format);
}

void DelayEffect::SetParam(int index, double value) {
    switch (index) {
        case kDelayBypass: SetBypass(value); break;
        case kDelayTime: time_.SetTarget(DelayClamped(index, value)); break;
        case kDelayFeedback: feedback_.SetTarget(DelayClamped(index, value)); break;
        case kDelayMix: mix_.SetTarget(DelayClamped(index, value)); break;
        default: break;
    }
}

void DelayEffect::OnDeviceChange(const DeviceFormat& format) {
    int32_t frames = std::max(static_cast<int32_t>(static_cast<float>(format.sampleRate) * kLongestSeconds) + 1, 1);
    line_.Resize(std::max(format.channels, 1), frames);
    line_.SetSampleRate(format.sampleRate);
}

namespace {

bool RampAtRest(const RampedParam& ramp) { return ramp.remaining == 0 && ramp.current == ramp.target; }

// One frame of one channel: reads the line `whole` (and one more) frames
// behind the write position, moves the position on and writes the input
// with the feedback into the line. Gives the delayed sample.
inline float DelayStep(float* line, int32_t lineChannels, int32_t lineFrames, int32_t& position, int32_t whole,
                       double fraction, double feedback, float x) {
    int32_t r1 = position - whole;
    if (r1 < 0) r1 += lineFrames;
    int32_t r2 = r1 - 1;
    if (r2 < 0) r2 += lineFrames;
    float a = line[static_cast<size_t>(r1) * lineChannels];
    float b = line[static_cast<size_t>(r2) * lineChannels];
    float d = static_cast<float>(a + static_cast<float>(b - a) * fraction);
    position = position + 1 == lineFrames ? 0 : position + 1;
    line[static_cast<size_t>(position) * lineChannels] = static_cast<float>(feedback * d + x);
    return d;
}

}  // namespace

void DelayEffect::Process(float* buffer, int channels, int frames) {
    const int32_t lineFrames = line_.Frames();
    const int32_t lineChannels = line_.Channels();
    // A block wider than the device the line was made for keeps its extra
    // channels as they are; the line has no room for them.
    const int n = std::min({channels, static_cast<int>(lineChannels), static_cast<int>(line_.PositionCount())});
    float* line = line_.Data();
    int32_t* positions = line_.Positions();
    const double rate = line_.SampleRate();
    const bool bypassed = IsBypassed();
    if (n < 1 || !line || frames < 1) {
        for (int frame = 0; frame < frames; ++frame) time_.Advance(), feedback_.Advance(), mix_.Advance();
        return;
    }
    if (RampAtRest(time_) && RampAtRest(feedback_) && RampAtRest(mix_)) {
        // Nothing glides: every frame reads the same distance back, and each
        // channel runs through the block on its own.
        double delay = rate * time_.Advance();
        double feedback = feedback_.Advance();
        double mix = mix_.Advance();
        double wet = bypassed ? 0.0 : mix;
        int32_t whole = std::min(static_cast<int32_t>(delay), lineFrames - 1);
        double fraction = delay - whole;
        for (int k = 0; k < n; ++k) {
            int32_t position = positions[k];
            float* sample = buffer + k;
            for (int frame = 0; frame < frames; ++frame, sample += channels) {
                float x = *sample;
                float d = DelayStep(line + k, lineChannels, lineFrames, position, whole, fraction, feedback, x);
                *sample = static_cast<float>(d * wet + static_cast<float>(x * (1.0 - wet)));
            }
            positions[k] = position;
        }
        return;
    }
    for (int frame = 0; frame < frames; ++frame) {
        double delay = rate * time_.Advance();
        double feedback = feedback_.Advance();
        float mix = mix_.Advance();
        double wet = bypassed ? 0.0 : mix;
        // The line holds five seconds and one frame: no time reads past it.
        int32_t whole = std::min(static_cast<int32_t>(delay), lineFrames - 1);
        double fraction = delay - whole;
        float* sample = buffer + static_cast<size_t>(frame) * channels;
        for (int k = 0; k < n; ++k) {
            float x = sample[k];
            float d = DelayStep(line + k, lineChannels, lineFrames, positions[k], whole, fraction, feedback, x);
            sample[k] = static_cast<float>(d * wet + static_cast<float>(x * (1.0 - wet)));
        }
    }
}
