#pragma once
// An equaliser that owns no filter: it runs up to eight separately created
// effects (its bands) one after the other on the block. It refers to its
// bands weakly, so a band lives only while the registry or a bus holds it.
#include "ZZAL/src/AudioBuffer.h"
#include "ZZAL/src/AudioEffect.h"
#include <memory>

class EQEffect final : public AudioEffect {
public:
    static constexpr int kBands = 8;

    EQEffect(const double* params, const DeviceFormat& format);

    // The bands are registered effects and hear of the device themselves.
    void OnDeviceChange(const DeviceFormat&) override {}
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

    // Puts the effect (or nothing) in band slot `index`, 0..7; other
    // indices are ignored.
    void SetSubEffect(int index, std::shared_ptr<AudioEffect> effect) override;

private:
    std::weak_ptr<AudioEffect> bands_[kBands];
    AudioBuffer scratch_;  // the block as it came, for a bypassed equaliser
};
