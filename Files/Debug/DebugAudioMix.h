#pragma once
// The audio engine's mixed output as the overlay's Audio window shows it:
// the engine hands every block it mixes to a tap on its device thread,
// which keeps copies of the blocks mixed since the window last took them.
// The copies are the window's own, so the device may reuse its blocks.
#include <cstdint>
#include <vector>

struct DebugAudioMix {
    std::vector<uint8_t> bytes;
    int totalSamples = 0;  // frames x channels
    int channels = 0;
    int bytesPerSample = 0;
};

// Starts (or stops) copying the engine's blocks.
void DebugAudio_InstallTap(bool on);
// The blocks copied since the last call (the oldest first), at most
// kDebugAudioMixesKept of them; empty when none came.
constexpr int kDebugAudioMixesKept = 8;
std::vector<DebugAudioMix> DebugAudio_TakeMixes();
// Keeps a copy of one block, as the tap does.
void DebugAudio_KeepBlock(const void* samples, int frames, int channels, int bytesPerSample);
// Sample j of point k: a 32-bit float, a 16-bit integer over 32768, and 0
// for other sample sizes and past the data's end.
float DebugAudio_Sample(const DebugAudioMix& mix, int point, int channel);
