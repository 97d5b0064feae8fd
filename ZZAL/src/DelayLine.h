#pragma once
// The memory of a delay: interleaved float frames with a write position
// per channel and the sample rate the line was sized for.
#include "ZZAL/src/AudioBuffer.h"

class DelayLine : public AudioBuffer {
public:
    DelayLine() = default;
    ~DelayLine() override;

    // Keeps a position per channel (all back at 0 when the channels outgrow
    // the allocation), then clears the samples to the new shape.
    void Resize(int32_t channels, int32_t frames) override;

    int32_t* Positions() { return positions_; }
    int32_t PositionCount() const { return positionCount_; }
    int32_t SampleRate() const { return sampleRate_; }
    void SetSampleRate(int32_t rate) { sampleRate_ = rate; }

private:
    int32_t* positions_ = nullptr;
    int32_t positionCount_ = 0;
    int32_t sampleRate_ = 0;
};
