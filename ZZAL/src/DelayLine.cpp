#include "ZZAL/src/DelayLine.h"
#include "ZZAL/src/ZZALHost.h"
#include <algorithm>
#include <cstring>

DelayLine::~DelayLine() { ZZAL_Free(positions_); }

void DelayLine::Resize(int32_t channels, int32_t frames) {
    int32_t wanted = std::max(channels, 1);
    if (!positions_ || wanted > capacityChannels_) {
        ZZAL_Free(positions_);
        positions_ = static_cast<int32_t*>(ZZAL_Alloc(static_cast<uint64_t>(wanted) * sizeof(int32_t)));
        positionCount_ = positions_ ? wanted : 0;
        if (positions_) memset(positions_, 0, static_cast<size_t>(wanted) * sizeof(int32_t));
    }
    AudioBuffer::Resize(channels, frames);
    // A kept position may lie past a shorter line. Taking it into the line
    // writes the same slots as wrapping it at the next step would, and what
    // it reads first was cleared just now either way.
    if (frames_ > 0)
        for (int32_t k = 0; k < positionCount_; ++k) positions_[k] %= frames_;
}
