/*
 * Builds effects by type and holds the parts they share. Create turns a type into an object,
 * filling in the defaults of its descriptor table when the caller gives no values, and the base
 * constructor numbers it. AudioEffect_ClampParam reads the same table, so the position of a type
 * in it must match the enum value. RampedParam spreads a change over several frames: SetTarget
 * plans the ramp and one Advance call per frame walks it.
 */
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/AudioEffectParams.h"
#include "ZZAL/src/BiquadEffect.h"
#include "ZZAL/src/BitcrusherEffect.h"
#include "ZZAL/src/CompressorEffect.h"
#include "ZZAL/src/DelayEffect.h"
#include "ZZAL/src/EQEffect.h"
#include "ZZAL/src/GainEffect.h"
#include "ZZAL/src/Reverb1Effect.h"
#include "ZZAL/src/TremoloEffect.h"
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace {
// Effect ids are handles for the whole process: never reused, never reset.
std::atomic<int32_t> g_nextEffectId{0};
}  // namespace

// fetch_add returns the old value, so ids start at 0 and stay distinct even when two threads
// create effects at once.
AudioEffect::AudioEffect() : id_(g_nextEffectId.fetch_add(1)) {}

void AudioEffect::SetBypass(double value) { bypass_ = std::clamp(value, 0.0, 1.0) > 0.0; }

void AudioEffect::SetSubEffect(int, std::shared_ptr<AudioEffect>) {}

double AudioEffect_ClampParam(AudioEffectType type, int index, double value) {
    // Neither type nor index is checked here, so both must already lie within the tables. Row 2 of
    // the bitcrusher spans 1 to 100, which turns 250 into 100.
    const AudioEffectDescriptor& descriptor = g_AudioEffectDescriptors[static_cast<int>(type)];
    const AudioEffectParam& row = descriptor.params[index];
    // A NaN has no place in the range; the row's minimum stands in for it.
    if (std::isnan(value)) return row.minimum;
    return std::clamp(value, row.minimum, row.maximum);
}

std::shared_ptr<AudioEffect> AudioEffect::Create(AudioEffectType type, const double* params,
                                                 const DeviceFormat& format) {
    int index = static_cast<int>(type);
    // An enum variable can hold any 32-bit number, so the range is tested before it indexes the
    // descriptors.
    if (index < 0 || index >= kAudioEffectTypeCount) return {};
    // Must hold the longest table; the compressor's has 7 rows.
    double defaults[8];
    if (!params) {
        const AudioEffectDescriptor& descriptor = g_AudioEffectDescriptors[index];
        for (int i = 0; i < descriptor.paramCount; ++i) defaults[i] = descriptor.params[i].defaultValue;
        params = defaults;
    }
    // A new type needs a case here as well as a table entry; without the case it ends at the empty
    // return below.
    switch (type) {
        case AudioEffectType::Gain: return std::make_shared<GainEffect>(params, format);
        case AudioEffectType::Compressor: return std::make_shared<CompressorEffect>(params, format);
        case AudioEffectType::Bitcrusher: return std::make_shared<BitcrusherEffect>(params, format);
        case AudioEffectType::Delay: return std::make_shared<DelayEffect>(params, format);
        case AudioEffectType::HPF2: return std::make_shared<HPF2Effect>(params, format);
        case AudioEffectType::LPF2: return std::make_shared<LPF2Effect>(params, format);
        case AudioEffectType::Reverb1: return std::make_shared<Reverb1Effect>(params, format);
        case AudioEffectType::Tremolo: return std::make_shared<TremoloEffect>(params, format);
        case AudioEffectType::PeakEQ: return std::make_shared<PeakEQEffect>(params, format);
        case AudioEffectType::HiShelf: return std::make_shared<HiShelfEffect>(params, format);
        case AudioEffectType::LoShelf: return std::make_shared<LoShelfEffect>(params, format);
        case AudioEffectType::EQ: return std::make_shared<EQEffect>(params, format);
    }
    return {};
}

void RampedParam::Reset(float value) {
    target = current = value;
    step = 0.0f;
    remaining = 0;
}

void RampedParam::SetTarget(double value) {
    target = static_cast<float>(value);
    float difference = target - current;
    // Planned from the current value, so a new target in mid-ramp causes no jump. Going from 1 to
    // 0.28 gives -0.72 / 720 = -0.001 per frame.
    step = static_cast<float>(static_cast<double>(difference) / kLength);
    remaining = kLength;
}

float RampedParam::Advance() {
    if (remaining < 1) {
        // The call after the 720th step lands exactly on the target, dropping the rounding error
        // the float additions gathered.
        current = target;
        step = 0.0f;
        remaining = 0;
    } else {
        current += step;
        --remaining;
    }
    return current;
}
