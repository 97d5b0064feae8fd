#include "ZZAL/src/ALCdevice_null.h"
#include "ZZAL/src/ALCdevice_openal.h"
#include "ZZAL/src/ALCdevice_pulseaudio.h"
#include "ZZAL/src/ZZALCore.h"
#include "ZZAL/src/ZZALDevices.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALPanning.h"
#include "ZZAL/src/ZZALResult.h"

namespace {

// The steps of bringing an output up; the first step (construction
// included) that leaves a core error ends the attempt.
bool BringUp(ALCdevice_struct* device) {
    if (zzalGetError() != ZZAL_NO_ERROR) return false;
    device->OpenPlayback("null");
    if (zzalGetError() != ZZAL_NO_ERROR) return false;
    zzalSetUpPanning(device);
    if (zzalGetError() != ZZAL_NO_ERROR) return false;
    device->ResetPlayback();
    if (zzalGetError() != ZZAL_NO_ERROR) return false;
    device->StartPlayback();
    return zzalGetError() == ZZAL_NO_ERROR;
}

// A device that failed is closed before it goes, so that nothing it
// opened on the way stays open (its destructor ends its own threads and
// streams).
void Discard(ALCdevice_struct* device) {
    device->ClosePlayback();
    delete device;
}

}  // namespace

ALCdevice_struct* zzalcOpenDevice(const char*) {
    zzalGetError();
    ALCdevice_struct* device = new ALCdevice_pulseaudio;
    if (BringUp(device)) return device;
    Discard(device);
    ZZAL_Log(ZZAL_LOG_WARNING,
             "Warning: Could not initialise audio output device. Attempting to initialise fallback device.\n");
    zzalGetError();
    device = new ALCdevice_openal;
    if (BringUp(device)) return device;
    Discard(device);
    ZZAL_Log(ZZAL_LOG_WARNING, "Warning: Could not initialize audio output device. Falling back to dummy device.\n");
    ZZAL_Log(ZZAL_LOG_WARNING, "Note: No audio will be heard.\n");
    device = new ALCdevice_null;
    device->OpenPlayback("null");
    zzalSetUpPanning(device);
    device->ResetPlayback();
    device->StartPlayback();
    zzalGetError();
    return device;
}

int32_t zzalcCloseDevice(ALCdevice_struct* device) {
    if (!device) return 1;
    device->StopPlayback();
    device->ClosePlayback();
    delete device;
    return 1;
}
