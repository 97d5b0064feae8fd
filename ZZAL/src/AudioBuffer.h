#pragma once
// A block of interleaved 32-bit float frames from the engine allocator that
// only ever grows; sample (c, f) is data[c + f * channels].
#include <cstdint>

class AudioBuffer {
public:
    AudioBuffer() = default;
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Takes the shape (both at least 1), growing the allocation when it is
    // too small in either dimension, and zeroes channels x frames floats.
    virtual void Resize(int32_t channels, int32_t frames);

    float* Data() { return data_; }
    const float* Data() const { return data_; }
    int32_t Channels() const { return channels_; }
    int32_t Frames() const { return frames_; }
    int32_t CapacityChannels() const { return capacityChannels_; }
    int32_t CapacityFrames() const { return capacityFrames_; }
    float Get(int32_t channel, int32_t frame) const;  // 0 outside the shape
    void Set(int32_t channel, int32_t frame, float value);

protected:
    float* data_ = nullptr;
    int32_t capacityChannels_ = 0;
    int32_t capacityFrames_ = 0;
    int32_t channels_ = 0;
    int32_t frames_ = 0;
};
