#pragma once
// A low-frequency oscillator read from one of five wavetables of 512
// points (falling ramp, rising ramp, sine, square, triangle), interpolated
// linearly. The tables are shared by every oscillator and built once.
#include <cstdint>

class LFO {
public:
    static constexpr int kShapes = 5;
    static constexpr int kTableSize = 512;

    LFO();  // builds the wavetables on first use

    // The value at the current phase, then the phase moves on one frame.
    double Tick();

    void SetSampleRate(int32_t rate);
    void SetFrequency(double hertz);  // clamped to [0, 20]
    void SetShape(double shape);      // truncated and clamped to [0, 4]
    void SetPhaseOffset(double offset);
    void SetPhase(double phase);

    double Phase() const { return phase_; }
    double PhaseOffset() const { return offset_; }

private:
    void UpdateIncrement();

    int32_t sampleRate_ = 48000;
    int32_t shape_ = 0;
    double frequency_ = 1.0;
    double phase_ = 0.0;
    double increment_ = 0.0;
    double offset_ = 0.0;
};

// The phase taken into [0, 1); anything not finite becomes 0.
double LFO_WrapPhase(double phase);
