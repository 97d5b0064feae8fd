#pragma once
// A source's place in its data while it is mixed and advanced: the frame in
// the current buffer, the 14-bit fraction, and what happens when it passes a
// loop end or the end of a buffer.
#include "ZZAL/src/ZZALTypes.h"

constexpr int kMixFractionBits = 14;
constexpr int64_t kMixFractionOne = 1 << kMixFractionBits;
constexpr int64_t kMixFractionMask = kMixFractionOne - 1;

struct ZZALMixPosition {
    const ZZALBuffer* buffer;
    int64_t offset;
    int64_t fraction;
    bool looping;
    bool queued;  // the source plays a queue: the next queued buffer follows
};

inline int64_t zzalLoopEnd(const ZZALBuffer& buffer) { return buffer.loopEnd != 0 ? buffer.loopEnd : buffer.frames; }

// After the position moved on from `before`: wraps a loop it crossed and
// moves through queued buffers it ran past, counting them in `buffersLeft`.
// False when the data ended (no buffer follows).
bool zzalSettleMixPosition(ZZALMixPosition& position, int64_t before, int32_t& buffersLeft);

// The frame step per output frame, 16384 being one source frame.
int64_t zzalMixStep(float frequencyFactor, float pitch, int32_t bufferFrequency, int32_t deviceFrequency);

// Resamples up to `frames` frames of the source's channels into `out`
// (compact, the source's own channel count); returns the frames produced,
// fewer when the data ends. Null when no resampler suits the buffer.
using ZZALResampler = int32_t (*)(const ZZALMixPosition& start, int64_t step, int32_t frames, float* out);
ZZALResampler zzalFindResampler(int32_t channels, int32_t bytesPerSample);
