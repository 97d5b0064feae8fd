// The six resamplers (mono and stereo of 8-bit, 16-bit and float samples):
// linear interpolation between a frame and its partner, the next frame, the
// loop start at a loop end, or the first frame of the next queued buffer.
#include "ZZAL/src/FloatLanes.h"
#include "ZZAL/src/ZZALMixPosition.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The pair reads below take the first sample of a word from its low half.
static_assert(std::endian::native == std::endian::little);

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

// The bytes at `at` as a T, read in one load.
template <typename T>
T Word(const uint8_t* at) {
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// Four lanes of samples, for the stretches where every output frame is a
// plain interpolation: each lane computes exactly what InterpolateFrame
// does for its frame, in the same order. Raw is a sample as read into a
// lane, ToFloat the conversion ToFloat makes; ReadPairs reads the current
// and the partner sample of four mono frames, each pair with one load (the
// partner is the next sample in memory).
template <typename Sample>
struct Lanes;
template <>
struct Lanes<int16_t> {
    using Raw = Int4;
    static int32_t Read(const uint8_t* at) { return Word<int16_t>(at); }
    static Float4 ToFloat(Raw raw) { return __builtin_convertvector(raw, Float4) * 0.000030517578f; }
    static void ReadPairs(const uint8_t* const frames[4], Raw& current, Raw& partner) {
        Int4 words = {Word<int32_t>(frames[0]), Word<int32_t>(frames[1]), Word<int32_t>(frames[2]),
                      Word<int32_t>(frames[3])};
        current = (words << 16) >> 16;  // the low half, sign-extended
        partner = words >> 16;
    }
};
template <>
struct Lanes<uint8_t> {
    using Raw = Int4;
    static int32_t Read(const uint8_t* at) { return static_cast<int>(*at) - 128; }
    static Float4 ToFloat(Raw raw) { return __builtin_convertvector(raw, Float4) * 0.0078125f; }
    static void ReadPairs(const uint8_t* const frames[4], Raw& current, Raw& partner) {
        Int4 words = {Word<uint16_t>(frames[0]), Word<uint16_t>(frames[1]), Word<uint16_t>(frames[2]),
                      Word<uint16_t>(frames[3])};
        current = (words & 0xFF) - 128;
        partner = (words >> 8) - 128;
    }
};
template <>
struct Lanes<float> {
    using Raw = Float4;
    static float Read(const uint8_t* at) { return Word<float>(at); }
    static Float4 ToFloat(Raw raw) { return raw; }
    static void ReadPairs(const uint8_t* const frames[4], Raw& current, Raw& partner) {
        Float4 low = __builtin_shufflevector(Word<Float2>(frames[0]), Word<Float2>(frames[1]), 0, 1, 2, 3);
        Float4 high = __builtin_shufflevector(Word<Float2>(frames[2]), Word<Float2>(frames[3]), 0, 1, 2, 3);
        current = __builtin_shufflevector(low, high, 0, 2, 4, 6);
        partner = __builtin_shufflevector(low, high, 1, 3, 5, 7);
    }
};

// Output frames [0, count) of a stretch that starts at `position` and
// whose partners are all the next frame; count is a multiple of 4 / Channels.
// The lanes are filled as whole vectors: lane-by-lane stores would be read
// back through memory.
template <int Channels, typename Sample>
void InterpolateRun(const uint8_t* data, int64_t position, int64_t step, int64_t count, float* out) {
    using L = Lanes<Sample>;
    constexpr size_t kFrameBytes = Channels * sizeof(Sample);
    constexpr size_t kNext = sizeof(Sample);  // a stereo frame's right sample
    constexpr int kFramesPerVector = 4 / Channels;
    auto frameAt = [&](int64_t at) { return data + static_cast<size_t>(at >> kMixFractionBits) * kFrameBytes; };
    // The fractions are the low bits of the positions, which the low 32 bits
    // of each lane's position carry through any wrap.
    const auto low = static_cast<uint32_t>(position);
    const auto stride = static_cast<uint32_t>(step);
    UInt4 lanePositions = Channels == 1 ? UInt4{low, low + stride, low + 2 * stride, low + 3 * stride}
                                        : UInt4{low, low, low + stride, low + stride};
    for (int64_t i = 0; i < count; i += kFramesPerVector) {
        typename L::Raw current, partner;
        if constexpr (Channels == 1) {
            const uint8_t* frames[4] = {frameAt(position), frameAt(position + step), frameAt(position + 2 * step),
                                        frameAt(position + 3 * step)};
            L::ReadPairs(frames, current, partner);
        } else {
            const uint8_t* f0 = frameAt(position);
            const uint8_t* f1 = frameAt(position + step);
            current = typename L::Raw{L::Read(f0), L::Read(f0 + kNext), L::Read(f1), L::Read(f1 + kNext)};
            partner = typename L::Raw{L::Read(f0 + kFrameBytes), L::Read(f0 + kFrameBytes + kNext),
                                      L::Read(f1 + kFrameBytes), L::Read(f1 + kFrameBytes + kNext)};
        }
        position += kFramesPerVector * step;
        Int4 fraction = reinterpret_cast<Int4>(lanePositions & static_cast<uint32_t>(kMixFractionMask));
        lanePositions += stride * kFramesPerVector;
        Float4 t = __builtin_convertvector(fraction, Float4) * 0.00006103515625f;
        StoreFloat4(out + i * Channels, L::ToFloat(partner) * t + L::ToFloat(current) * (1.0f - t));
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
            int64_t vectorRun = run - run % (4 / Channels);
            InterpolateRun<Channels, Sample>(data, position, step, vectorRun, out + n * Channels);
            position += step * vectorRun;
            for (int64_t i = vectorRun; i < run; ++i, position += step) {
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
