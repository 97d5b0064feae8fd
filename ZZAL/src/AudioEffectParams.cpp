/*
 * Holds constant tables, one per effect kind, and gathers them into an array that is reached in
 * two ways: by enum value when effects are created or clamped, and by name through
 * AudioEffect_FindDescriptor. Each row lists name, minimum, maximum, default and the integer flag,
 * in that order. A row's position is the parameter index, so inserting or reordering rows changes
 * what existing indices mean.
 */
#include "ZZAL/src/AudioEffectParams.h"
#include <cfloat>
#include <cstring>

namespace {

// Stands for no practical upper limit; the clamp still turns an infinite value into this finite
// one.
constexpr double kLargest = DBL_MAX;
// Opens every table, which keeps the bypass switch at index 0 for all kinds.
#define QX_BYPASS {"bypass", 0, 1, 0, true}

const AudioEffectParam kBitcrusher[] = {QX_BYPASS, {"gain", 0, kLargest, 1, false}, {"factor", 1, 100, 20, true},
                                        {"resolution", 2, 16, 8, true}, {"mix", 0, 1, 0.8, false}};
const AudioEffectParam kDelay[] = {QX_BYPASS, {"time", 0, 5, 0.2, false}, {"feedback", 0, 1, 0.5, false}, {"mix", 0, 1, 0.35, false}};
const AudioEffectParam kGain[] = {QX_BYPASS, {"gain", 0, kLargest, 0.5, false}};
const AudioEffectParam kHPF2[] = {QX_BYPASS, {"cutoff", 10, 21600, 1500, false}, {"q", 1, 100, 1.5, false}};
const AudioEffectParam kLPF2[] = {QX_BYPASS, {"cutoff", 10, 21600, 500, false}, {"q", 1, 100, 1.5, false}};
const AudioEffectParam kReverb1[] = {QX_BYPASS, {"size", 0, 1, 0.7, false}, {"damp", 0, 1, 0.1, false}, {"mix", 0, 1, 0.35, false}};
const AudioEffectParam kTremolo[] = {QX_BYPASS, {"rate", 0, 20, 5, false}, {"intensity", 0, 1, 1, false},
                                     {"offset", 0, 1, 0, false}, {"shape", 0, 4, 0, true}};
// The gain of this and the two shelf tables has a minimum just above 0, so clamping never yields a
// zero gain, unlike in the plain gain table.
const AudioEffectParam kPeakEQ[] = {QX_BYPASS, {"freq", 10, 21600, 1500, false}, {"q", 1, 100, 1, false}, {"gain", 0.000001, kLargest, 0.01, false}};
const AudioEffectParam kHiShelf[] = {QX_BYPASS, {"freq", 10, 21600, 5000, false}, {"q", 1, 100, 1, false}, {"gain", 0.000001, kLargest, 0.01, false}};
const AudioEffectParam kLoShelf[] = {QX_BYPASS, {"freq", 10, 21600, 500, false}, {"q", 1, 100, 1, false}, {"gain", 0.000001, kLargest, 0.01, false}};
// With the bypass as its sole row, this kind has no numeric parameter of its own.
const AudioEffectParam kEQ[] = {QX_BYPASS};
const AudioEffectParam kCompressor[] = {QX_BYPASS, {"ingain", 0, kLargest, 1, false}, {"threshold", 0.001, 1, 0.125, false},
                                        {"ratio", 1, kLargest, 4, false}, {"attack", 0.001, 0.1, 0.05, false},
                                        {"release", 0.01, 1, 0.25, false}, {"outgain", 0, kLargest, 1, false}};
// Defaults to 1, which leaves the level unchanged, where the gain effect starts at 0.5.
const AudioEffectParam kBusGain[] = {QX_BYPASS, {"gain", 0, kLargest, 1, false}};

#undef QX_BYPASS

// N is deduced from the array, so paramCount follows when a row is added or removed.
template <int N>
constexpr AudioEffectDescriptor Describe(const char* name, const AudioEffectParam (&params)[N]) {
    return {name, params, N};
}

}  // namespace

// The order must equal that of AudioEffectType, whose value is used as the index: HPF2 is 3 and
// stands fourth. A swapped pair would give both kinds the wrong ranges and defaults.
const AudioEffectDescriptor g_AudioEffectDescriptors[] = {
    Describe("BitcrusherEffect", kBitcrusher), Describe("DelayEffect", kDelay),       Describe("GainEffect", kGain),
    Describe("HPF2Effect", kHPF2),             Describe("LPF2Effect", kLPF2),         Describe("Reverb1Effect", kReverb1),
    Describe("TremoloEffect", kTremolo),       Describe("PeakEQEffect", kPeakEQ),     Describe("HiShelfEffect", kHiShelf),
    Describe("LoShelfEffect", kLoShelf),       Describe("EQEffect", kEQ),             Describe("CompressorEffect", kCompressor),
};
// Counted from the array, while kAudioEffectTypeCount is written by hand; a new kind has to change
// both.
const int g_AudioEffectDescriptorCount = sizeof g_AudioEffectDescriptors / sizeof g_AudioEffectDescriptors[0];
const AudioEffectDescriptor g_AudioBusGainDescriptor = Describe("AudioBus", kBusGain);

// The match is exact and case-sensitive. The bus descriptor is not in the array, so "AudioBus"
// gives null.
const AudioEffectDescriptor* AudioEffect_FindDescriptor(const char* effectName) {
    if (!effectName) return nullptr;
    for (int i = 0; i < g_AudioEffectDescriptorCount; ++i)
        if (strcmp(g_AudioEffectDescriptors[i].effectName, effectName) == 0) return &g_AudioEffectDescriptors[i];
    return nullptr;
}
