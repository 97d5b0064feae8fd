#pragma once
// What every engine effect has in common: its id and bypass switch, the
// per-block processing of interleaved float frames, parameters by index,
// creation by type, and the smoothing helpers several effects share.
#include <cstdint>
#include <memory>

struct DeviceFormat {
    int32_t sampleRate = 0;  // all zero while no output device exists
    int32_t channels = 0;
};

class DeviceDependent {
public:
    virtual void OnDeviceChange(const DeviceFormat& format) = 0;

protected:
    ~DeviceDependent() = default;
};

enum class AudioEffectType : int32_t {
    Bitcrusher = 0,
    Delay = 1,
    Gain = 2,
    HPF2 = 3,
    LPF2 = 4,
    Reverb1 = 5,
    Tremolo = 6,
    PeakEQ = 7,
    HiShelf = 8,
    LoShelf = 9,
    EQ = 10,
    Compressor = 11,
};
constexpr int32_t kAudioEffectTypeCount = 12;

// Effects look at no more interleaved channels than this (the gain, the
// delay and the reverb excepted), and step through a block with that stride.
constexpr int kMaxEffectChannels = 8;

class AudioEffect : public DeviceDependent {
public:
    AudioEffect();
    virtual ~AudioEffect() = default;
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Processes `frames` frames of `channels` interleaved samples in place.
    virtual void Process(float* buffer, int channels, int frames) = 0;
    // Index 0 is the bypass switch; indices past the type's table are ignored.
    virtual void SetParam(int index, double value) = 0;
    // Points sub-effect slot `slot` at the effect (or empties it for null);
    // only an effect made of other effects has slots, the rest ignore it.
    virtual void SetSubEffect(int slot, std::shared_ptr<AudioEffect> effect);

    int32_t GetId() const { return id_; }
    bool IsBypassed() const { return bypass_; }
    // Clamped to [0, 1]; any value above 0 bypasses, NaN does not.
    void SetBypass(double value);

    // A new effect of the type, with one value per row of its parameter
    // table; empty for a type outside the known ones.
    static std::shared_ptr<AudioEffect> Create(AudioEffectType type, const double* params, const DeviceFormat& format);

private:
    int32_t id_;
    bool bypass_ = false;
};

// The row's clamp of parameter `index` of an effect type.
double AudioEffect_ClampParam(AudioEffectType type, int index, double value);

// A one-pole glide towards its target (about 200 Hz at 48 kHz, fixed).
struct OnePoleSmoother {
    double target = 0.0;
    double current = 0.0;
    static constexpr double kCoefficient = 0.02584021599565367;
    static constexpr double kPole = 0.9741597840043463;

    void Reset(double value) { target = current = value; }
    double Advance() { return current = target * kCoefficient + current * kPole; }
    // True when Advance would give the current value again, and so every time.
    bool AtRest() const { return target * kCoefficient + current * kPole == current; }
};

// A linear ramp of 720 frames towards a new target.
struct RampedParam {
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
    int32_t remaining = 0;
    static constexpr int32_t kLength = 720;

    void Reset(float value);
    void SetTarget(double value);
    float Advance();
};
