#pragma once
// A gain that can ramp over time, for voices, assets and audio groups. A
// ramping fader sits on the engine's list of active fades, which the tick
// advances once per frame by the steady clock, so fades move in tick steps.
// Main thread only.
#include <cstdint>

struct AudioFader {
    explicit AudioFader(float value = 1.0f) : current(value), start(value), target(value) {}
    ~AudioFader();  // leaves the active fades
    AudioFader(const AudioFader&) = delete;
    AudioFader& operator=(const AudioFader&) = delete;

    // A time of 0 or less sets the value at once; otherwise it ramps from
    // the current value to `value` over that many milliseconds. Scripts set
    // gains at once far more often than they fade them: such a set reads no
    // clock and, unless a fade was running, makes no call.
    void Set(int32_t timeMs, float value) {
        if (timeMs <= 0 && !fading) {
            current = target = value;
            return;
        }
        SetOutOfLine(timeMs, value);
    }
    float Get() const { return current; }
    // One step at `nowNs`; true once the fade has reached its target.
    bool Advance(int64_t nowNs);

    float current;
    float start;
    float target;
    float delta = 0.0f;
    int64_t startTimeNs = 0;
    int64_t endTimeNs = 0;
    float reciprocalNs = 0.0f;
    bool fading = false;  // on the list of active fades

private:
    void SetOutOfLine(int32_t timeMs, float value);
};

// Advances every active fade; those at their end leave the list.
void AudioFader_AdvanceAll();
// Takes the fader off the active fades (every node that points to it).
void AudioFader_Unlink(AudioFader* fader);
