// The copies of the engine's mixed blocks, made on its device thread.
#include "Files/Debug/DebugAudioMix.h"

#include "ZZAL/src/ZZALMix.h"

#include <cstring>
#include <mutex>

namespace {

// Guards the pending list, which the device thread fills and the overlay empties.
std::mutex s_mixLock;
// Never destroyed: the device thread may still hand a block over while the
// process's static destructors run.
std::vector<DebugAudioMix>& PendingMixes() {
    static auto* mixes = new std::vector<DebugAudioMix>();
    return *mixes;
}
// A block larger than this (a second of 8 float channels) is not kept.
constexpr int64_t kLargestKeptBlock = 48000LL * 8 * 4;

void DebugAudioTap(const ZZALOutputBlock* block) {
    if (block != nullptr) DebugAudio_KeepBlock(block->samples, block->frames, block->channels, block->bytesPerSample);
}

}  // namespace

// Stopping the tap leaves the blocks already pending in place until they are taken.
void DebugAudio_InstallTap(bool on) { zzalSetOutputTap(on ? DebugAudioTap : nullptr); }

void DebugAudio_KeepBlock(const void* samples, int frames, int channels, int bytesPerSample) {
    if (samples == nullptr || frames <= 0 || channels <= 0 || bytesPerSample <= 0) return;
    // Multiplied in 64 bits so that large counts cannot overflow before the limit is tested; once
    // under 1,536,000 bytes, the int product below fits too.
    const int64_t size = static_cast<int64_t>(frames) * channels * bytesPerSample;
    if (size > kLargestKeptBlock) return;
    DebugAudioMix mix;
    mix.bytes.resize(static_cast<size_t>(size));
    std::memcpy(mix.bytes.data(), samples, mix.bytes.size());
    mix.totalSamples = frames * channels;
    mix.channels = channels;
    mix.bytesPerSample = bytesPerSample;
    // The lock is taken after the block has been copied, so the other thread waits just for the
    // list change.
    std::lock_guard<std::mutex> hold(s_mixLock);
    std::vector<DebugAudioMix>& pending = PendingMixes();
    // With 8 blocks pending the oldest makes way for the new one.
    if (static_cast<int>(pending.size()) >= kDebugAudioMixesKept) pending.erase(pending.begin());
    pending.push_back(std::move(mix));
}

std::vector<DebugAudioMix> DebugAudio_TakeMixes() {
    std::vector<DebugAudioMix> taken;
    std::lock_guard<std::mutex> hold(s_mixLock);
    // The swap hands over the whole list and leaves an empty one without copying samples.
    taken.swap(PendingMixes());
    return taken;
}

float DebugAudio_Sample(const DebugAudioMix& mix, int point, int channel) {
    if (point < 0 || channel < 0 || mix.bytesPerSample <= 0) return 0.0f;
    // Samples are interleaved: point 3, channel 1 of 16-bit stereo starts at byte 2 * (3 * 2 + 1)
    // = 14.
    const int64_t offset = static_cast<int64_t>(mix.bytesPerSample) * (static_cast<int64_t>(point) * mix.channels + channel);
    if (offset + mix.bytesPerSample > static_cast<int64_t>(mix.bytes.size())) return 0.0f;
    const uint8_t* at = mix.bytes.data() + offset;
    if (mix.bytesPerSample == 4) {
        float sample;
        // Copied byte by byte because the buffer is plain bytes and promises no typed access.
        std::memcpy(&sample, at, sizeof sample);
        return sample;
    }
    if (mix.bytesPerSample == 2) {
        int16_t sample;
        std::memcpy(&sample, at, sizeof sample);
        // Maps -32768 to -1.0 and 16384 to 0.5.
        return static_cast<float>(sample) / 32768.0f;
    }
    return 0.0f;
}
