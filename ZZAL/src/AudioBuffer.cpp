/*
 * Lays a channel and frame shape over one float allocation: Resize sets the shape and clears the
 * samples, while Get and Set test against that shape, not the capacity, and so ignore any spare
 * room.
 */
#include "ZZAL/src/AudioBuffer.h"
#include "ZZAL/src/ZZALHost.h"
#include <algorithm>
#include <cstring>

AudioBuffer::~AudioBuffer() { ZZAL_Free(data_); }

void AudioBuffer::Resize(int32_t channels, int32_t frames) {
    channels = std::max(channels, 1);
    frames = std::max(frames, 1);
    size_t count = static_cast<size_t>(channels) * static_cast<size_t>(frames);
    // Compared per dimension, not by total: after 2 x 100, asking for 4 x 50 reallocates although
    // both need 200 floats.
    if (capacityChannels_ < channels || capacityFrames_ < frames) {
        // Old samples are not carried over, and a pointer taken from Data() before this is stale.
        ZZAL_Free(data_);
        data_ = static_cast<float*>(ZZAL_Alloc(count * sizeof(float)));
        if (!data_) {
            // No memory: an empty shape, which every reader treats as silence.
            capacityChannels_ = capacityFrames_ = channels_ = frames_ = 0;
            return;
        }
        capacityChannels_ = channels;
        capacityFrames_ = frames;
    }
    channels_ = channels;
    frames_ = frames;
    memset(data_, 0, count * sizeof(float));
}

float AudioBuffer::Get(int32_t channel, int32_t frame) const {
    if (channel < 0 || channel >= channels_ || frame < 0 || frame >= frames_) return 0.0f;
    // Channel 1 of frame 3 in stereo is at 1 + 3 * 2 = 7.
    return data_[channel + static_cast<size_t>(frame) * channels_];
}

void AudioBuffer::Set(int32_t channel, int32_t frame, float value) {
    if (channel < 0 || channel >= channels_ || frame < 0 || frame >= frames_) return;
    data_[channel + static_cast<size_t>(frame) * channels_] = value;
}
