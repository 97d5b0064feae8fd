#pragma once
// A feed-forward peak compressor with attack and release in the decibel
// domain. Threshold, ratio, attack and release are set from the script
// thread while the output thread reads them, so they are atomic.
#include "ZZAL/src/AudioEffect.h"
#include <atomic>

class CompressorEffect : public AudioEffect {
public:
    CompressorEffect(const double* params, const DeviceFormat& format);

    void OnDeviceChange(const DeviceFormat&) override {}
    void Process(float* buffer, int channels, int frames) override;
    void SetParam(int index, double value) override;

    double Envelope() const { return envelope_; }

private:
    struct EnvelopeFollower {
        double attackCoefficient = 0.0;
        int32_t attackRate = 0;
        double releaseCoefficient = 0.0;
        int32_t releaseRate = 0;
        double attackTime = 0.0;
        double releaseTime = 0.0;
    };
    void UpdateFollower();

    OnePoleSmoother ingain_;
    std::atomic<double> threshold_;
    std::atomic<double> ratio_;
    std::atomic<double> attack_;
    std::atomic<double> release_;
    OnePoleSmoother outgain_;
    double envelope_ = 0.0;  // decibels above the threshold
    EnvelopeFollower follower_;
};
