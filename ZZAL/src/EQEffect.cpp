#include "ZZAL/src/EQEffect.h"
#include "ZZAL/src/AudioMixer.h"
#include <algorithm>
#include <cstring>
#include <utility>

EQEffect::EQEffect(const double* params, const DeviceFormat&) { SetBypass(params[0]); }

void EQEffect::SetParam(int index, double value) {
    if (index == 0) SetBypass(value);
}

void EQEffect::SetSubEffect(int index, std::shared_ptr<AudioEffect> effect) {
    if (index < 0 || index >= kBands) return;
    // The output thread reads the slots while it runs the equaliser, under
    // the mixer's lock.
    if (g_AudioMixer) {
        AudioMutexLock hold(g_AudioMixer->Lock());
        bands_[index] = std::move(effect);
    } else {
        bands_[index] = std::move(effect);
    }
}

void EQEffect::Process(float* buffer, int channels, int frames) {
    int n = std::min(channels, kMaxEffectChannels);
    if (n < 1 || frames < 1) return;
    size_t count = static_cast<size_t>(n) * static_cast<size_t>(frames);
    scratch_.Resize(n, frames);
    bool kept = scratch_.Data() != nullptr;
    if (kept) memcpy(scratch_.Data(), buffer, count * sizeof(float));
    // Without a copy of the block a bypassed equaliser cannot give it back
    // as it came: its bands then wait for the next block.
    if (!kept && IsBypassed()) return;
    for (const std::weak_ptr<AudioEffect>& slot : bands_)
        if (std::shared_ptr<AudioEffect> band = slot.lock()) band->Process(buffer, n, frames);
    if (kept && IsBypassed()) memcpy(buffer, scratch_.Data(), count * sizeof(float));
}
