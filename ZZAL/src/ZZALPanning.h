#pragma once
// From a source's place and motion seen by the listener to one gain per
// output channel and a frequency factor, through the device's panning table.
#include "ZZAL/src/ALCdevice.h"

// The gains of output channels 0..8 (only the device's channels are
// non-zero) and, last, the frequency factor.
struct ZZALSourceGains {
    float channel[ZZAL_SPEAKER_SLOTS];
    float frequencyFactor;
};

// Fills the device's channel list and its 512-row constant-power panning
// table for its format, then runs its SetChannelOrder.
void zzalSetUpPanning(ALCdevice_struct* device);

// The gains of one source for the next block; gainScale is the source's gain.
ZZALSourceGains zzalComputeSourceGains(const ZZALSource& source, const ALCcontext_struct& context,
                                       const ALCdevice_struct& device, float gainScale);

// The weight with which source channel i of a stereo source feeds output channel j.
float zzalStereoWeight(const ALCdevice_struct& device, int sourceChannel, int outputChannel);
