/*
 * Plays to nobody at the pace of a real device. StartPlayback runs a timer thread that turns
 * elapsed clock time into frames and, for each full block, mixes into a scratch buffer and
 * advances the sources.
 */
#include "ZZAL/src/ALCdevice_null.h"
#include "ZZAL/src/AudioClock.h"
#include "ZZAL/src/AudioDeviceSwitch.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMix.h"

namespace {

int TimerThread(void* argument) {
    auto* device = static_cast<ALCdevice_null*>(argument);
    int64_t t0 = AudioClock_Now();
    // Cut to whole microseconds: 1600 frames at 48000 Hz give 33333 us, so 33333000 ns.
    const int64_t blockNs = static_cast<int64_t>(static_cast<double>(device->updateSize) / device->frequency * 1e6) * 1000;
    while (!AudioDeviceThread_ShouldStop(device->timer)) {
        int64_t elapsed = static_cast<int64_t>(static_cast<double>(device->frequency) *
                                               static_cast<double>(AudioClock_Now() - t0) / 1e9);
        if (elapsed < device->updateSize) {
            AudioThread_Sleep(1);
            continue;
        }
        // Catches up after a late wake-up: 100 ms is 4800 frames, so three blocks run in a row.
        // Moving t0 by whole blocks keeps the remainder for the next round.
        do {
            if (device->block) zzalMixDevice(device, device->block, device->updateSize);
            zzalAdvanceSources(device, device->updateSize);
            elapsed -= device->updateSize;
            t0 += blockNs;
        } while (elapsed >= device->updateSize);
    }
    return 0;
}

}  // namespace

ALCdevice_null::ALCdevice_null() {
    resync = !AudioDeviceSwitch_IsFirstDevice();
    block = static_cast<uint8_t*>(
        ZZAL_Alloc(static_cast<uint64_t>(channelCount) * zzalFormatBytesPerSample(format) * updateSize));
}

ALCdevice_null::~ALCdevice_null() {
    // The thread mixes into the block, so it must end first.
    AudioDeviceThread_Stop(timer);
    ZZAL_Free(block);
}

void ALCdevice_null::StartPlayback() { AudioDeviceThread_Start(timer, TimerThread, this); }

void ALCdevice_null::StopPlayback() { AudioDeviceThread_Stop(timer); }
