#pragma once
// Second-order filters after the Audio EQ Cookbook, run in direct form I
// with one history per channel: low-pass, high-pass, peaking band and the
// two shelves.
#include "ZZAL/src/AudioEffect.h"

class BiquadEffect : public AudioEffect {
public:
    enum class Shape { LowPass, HighPass, Peak, LowShelf, HighShelf };

    void OnDeviceChange(const DeviceFormat& format) override;
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

protected:
    BiquadEffect(Shape shape, const double* params, const DeviceFormat& format);

private:
    void SetFrequency(double value);
    void Recompute();

    Shape shape_;
    int32_t sampleRate_ = 0;
    double frequency_ = 10.0;
    double q_ = 1.0;
    double gain_ = 1.0;  // linear, at the band centre or on the shelf
    // Already divided by a0.
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    float x1_[kMaxEffectChannels] = {};
    float x2_[kMaxEffectChannels] = {};
    float y1_[kMaxEffectChannels] = {};
    float y2_[kMaxEffectChannels] = {};
};

class LPF2Effect final : public BiquadEffect {
public:
    LPF2Effect(const double* params, const DeviceFormat& format) : BiquadEffect(Shape::LowPass, params, format) {}
};

class HPF2Effect final : public BiquadEffect {
public:
    HPF2Effect(const double* params, const DeviceFormat& format) : BiquadEffect(Shape::HighPass, params, format) {}
};

class PeakEQEffect final : public BiquadEffect {
public:
    PeakEQEffect(const double* params, const DeviceFormat& format) : BiquadEffect(Shape::Peak, params, format) {}
};

class LoShelfEffect final : public BiquadEffect {
public:
    LoShelfEffect(const double* params, const DeviceFormat& format) : BiquadEffect(Shape::LowShelf, params, format) {}
};

class HiShelfEffect final : public BiquadEffect {
public:
    HiShelfEffect(const double* params, const DeviceFormat& format) : BiquadEffect(Shape::HighShelf, params, format) {}
};
