// The six resamplers (mono and stereo of 8-bit, 16-bit and float samples):
// linear interpolation between a frame and its partner, the next frame, the
// loop start at a loop end, or the first frame of the next queued buffer.
#include "ZZAL/src/ZZALMixPosition.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

template <typename Sample>
float ToFloat(const uint8_t* at);
template <>
float ToFloat<uint8_t>(const uint8_t* at) { return (static_cast<int>(*at) - 128) * 0.0078125f; }
template <>
float ToFloat<int16_t>(const uint8_t* at) {
    int16_t value;
    memcpy(&value, at, sizeof value);
    return value * 0.000030517578f;
}
template <>
float ToFloat<float>(const uint8_t* at) {
    float value;
    memcpy(&value, at, sizeof value);
    return value;
}

struct FrameRef {
    const ZZALBuffer* buffer;
    int64_t frame;
};

FrameRef Partner(const ZZALMixPosition& p) {
    int64_t next = p.offset + 1;
    int64_t loopEnd = zzalLoopEnd(*p.buffer);
    if (p.looping && p.offset < loopEnd && next >= loopEnd) return {p.buffer, p.buffer->loopStart};
    if (next >= p.buffer->frames) {
        const ZZALBuffer* following = p.queued ? p.buffer->queueNext : nullptr;
        return following && following->frames > 0 ? FrameRef{following, 0} : FrameRef{p.buffer, p.offset};
    }
    return {p.buffer, next};
}

template <int Channels, typename Sample>
void InterpolateFrame(const uint8_t* current, const uint8_t* partner, int64_t fraction, float* out) {
    float t = static_cast<float>(fraction) * 0.00006103515625f;
    for (int c = 0; c < Channels; ++c) {
        float a = ToFloat<Sample>(current + c * sizeof(Sample));
        float b = ToFloat<Sample>(partner + c * sizeof(Sample));
        out[c] = b * t + a * (1.0f - t);
    }
}

template <int Channels, typename Sample>
int32_t Resample(const ZZALMixPosition& start, int64_t step, int32_t frames, float* out) {
    constexpr size_t kFrameBytes = Channels * sizeof(Sample);
    ZZALMixPosition p = start;
    int32_t unused = 0;
    if (p.offset >= p.buffer->frames && !zzalSettleMixPosition(p, p.offset, unused)) return 0;
    int32_t n = 0;
    while (n < frames) {
        const uint8_t* data = p.buffer->data;
        int64_t limit = p.looping && p.offset < zzalLoopEnd(*p.buffer) ? zzalLoopEnd(*p.buffer) : p.buffer->frames;
        int64_t position = (p.offset << kMixFractionBits) | p.fraction;
        int64_t partnerInside = (limit - 1) << kMixFractionBits;
        if (position < partnerInside) {
            // A run of frames whose partner is simply the next frame: no
            // loop, queue or end can come up inside it.
            int64_t run = step > 0 ? (partnerInside - position + step - 1) / step : frames - n;
            run = std::min<int64_t>(run, frames - n);
            for (int64_t i = 0; i < run; ++i, position += step) {
                const uint8_t* current = data + static_cast<size_t>(position >> kMixFractionBits) * kFrameBytes;
                InterpolateFrame<Channels, Sample>(current, current + kFrameBytes, position & kMixFractionMask,
                                                  out + (n + i) * Channels);
            }
            n += static_cast<int32_t>(run);
            int64_t before = (position - step) >> kMixFractionBits;
            p.offset = position >> kMixFractionBits;
            p.fraction = position & kMixFractionMask;
            if (p.offset >= limit && !zzalSettleMixPosition(p, before, unused)) return n - 1;
            continue;
        }
        // The last frame before a loop end or the buffer's end: its partner
        // comes from the loop start or the next queued buffer.
        const uint8_t* current = data + static_cast<size_t>(p.offset) * kFrameBytes;
        FrameRef ref = Partner(p);
        InterpolateFrame<Channels, Sample>(current, ref.buffer->data + static_cast<size_t>(ref.frame) * kFrameBytes,
                                          p.fraction, out + n * Channels);
        int64_t before = p.offset;
        p.fraction += step;
        p.offset += p.fraction >> kMixFractionBits;
        p.fraction &= kMixFractionMask;
        if (p.offset >= limit && !zzalSettleMixPosition(p, before, unused)) return n;
        ++n;
    }
    return frames;
}

}  // namespace

bool zzalSettleMixPosition(ZZALMixPosition& p, int64_t before, int32_t& buffersLeft) {
    for (;;) {
        const ZZALBuffer& buffer = *p.buffer;
        int64_t loopEnd = zzalLoopEnd(buffer);
        if (p.looping && p.offset >= loopEnd && before < loopEnd && loopEnd > buffer.loopStart)
            p.offset = (p.offset - loopEnd) % (loopEnd - buffer.loopStart) + buffer.loopStart;
        if (p.offset < buffer.frames) return true;
        if (!p.queued) return false;
        p.offset -= buffer.frames;
        p.buffer = buffer.queueNext;
        ++buffersLeft;
        if (!p.buffer) return false;
        before = 0;
    }
}

int64_t zzalMixStep(float frequencyFactor, float pitch, int32_t bufferFrequency, int32_t deviceFrequency) {
    float step = frequencyFactor * pitch * static_cast<float>(bufferFrequency) / static_cast<float>(deviceFrequency) *
                 static_cast<float>(kMixFractionOne);
    // A step beyond a whole buffer per frame, or one from broken input, is
    // held to a range the position arithmetic can carry.
    if (!(step > 0.0f)) return 0;
    return step >= 1073741824.0f ? 1073741824 : static_cast<int64_t>(step);
}

ZZALResampler zzalFindResampler(int32_t channels, int32_t bytesPerSample) {
    static const ZZALResampler kTable[2][3] = {
        {Resample<1, uint8_t>, Resample<1, int16_t>, Resample<1, float>},
        {Resample<2, uint8_t>, Resample<2, int16_t>, Resample<2, float>},
    };
    if (channels < 1 || channels > 2) return nullptr;
    switch (bytesPerSample) {
        case 1: return kTable[channels - 1][0];
        case 2: return kTable[channels - 1][1];
        case 4: return kTable[channels - 1][2];
        default: return nullptr;
    }
}
