#pragma once
// Mixing the playing sources into a device's blocks, on the device's thread.
#include "ZZAL/src/ALCdevice.h"

// Fills `out` with `frames` frames in the device's format; leaves it as it
// was without a current context or a mixer.
void zzalMixDevice(ALCdevice_struct* device, void* out, int32_t frames);
// Moves every playing source on by the frames just played: loops, queues,
// and the sources whose data ended stop.
void zzalAdvanceSources(ALCdevice_struct* device, int32_t frames);
// When the device asks to catch up, waits for a block's time and advances
// the sources by the frames that passed beyond it.
void zzalDeviceResync(ALCdevice_struct* device, int32_t frames);

// Steady-clock time at the end of the last block, 0 before the first.
int64_t zzalGetLastBlockTime();
void zzalSetLastBlockTime(int64_t timeNs);

// Where the sources that stopped in a block are reported (their names);
// null drops them.
void zzalSetStoppedSourcesHandler(void (*handler)(const uint32_t* names, int32_t count));

// The blocks handed to the device since the last advance, for the debug
// overlay's waveform.
struct ZZALOutputBlock {
    const void* samples;
    int32_t frames;
    int32_t channels;
    int32_t bytesPerSample;
};
// Copies up to `capacity` records; returns the count logged and, through
// highWater, the most ever logged at once.
int32_t zzalCopyOutputBlocks(ZZALOutputBlock* out, int32_t capacity, int32_t* highWater);
// Where each block is handed as soon as it is mixed, on the device's thread,
// while its samples are still the device's to read (a host that keeps them
// copies them there); null hands them nowhere.
void zzalSetOutputTap(void (*tap)(const ZZALOutputBlock* block));
