// What every effect kind must survive: parameters that are not numbers,
// infinite or huge, no output device, and processing without allocating.
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/AudioEffectParams.h"
#include "ZZAL/src/BiquadEffect.h"
#include "ZZAL/src/DelayEffect.h"
#include "ZZAL/src/EQEffect.h"
#include "ZZAL/src/Reverb1Effect.h"
#include "ZZAL/src/TremoloEffect.h"
#include "ZZAL/src/ZZALHost.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace effect_robustness_test {

const DeviceFormat kStereo48k{48000, 2};
// NaN fails every comparison, so a clamp written with plain less-than tests can let it through;
// the huge finite values can overflow to infinity once narrowed to float or multiplied.
const double kBadValues[] = {NAN, INFINITY, -INFINITY, DBL_MAX, -DBL_MAX, 1e300, -1e-300};

// Builds a full parameter list from the descriptor table, so a test can spoil one entry and leave
// the others at their defaults.
std::vector<double> Defaults(int type) {
    const AudioEffectDescriptor& descriptor = g_AudioEffectDescriptors[type];
    std::vector<double> params;
    for (int i = 0; i < descriptor.paramCount; ++i) params.push_back(descriptor.params[i].defaultValue);
    return params;
}

int ParamCount(int type) { return g_AudioEffectDescriptors[type].paramCount; }

// The filters, the equaliser and the time-based effects.
const int kFilterAndTimeTypes[] = {1, 3, 4, 5, 6, 7, 8, 9, 10};

// Runs a few blocks of loud noise through the effect; true when every
// sample that comes out is a finite number.
bool StaysFinite(AudioEffect& effect, int channels = 2) {
    // The fixed seed gives every effect and every run the same noise, so a failure can be
    // repeated.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(-1.0f, 1.0f);
    std::vector<float> block(static_cast<size_t>(channels) * 512);
    for (int round = 0; round < 6; ++round) {
        // Process works in place, so the block is refilled each round. The effect object keeps its
        // state between rounds, which gives a bad value held in a filter or delay line time to
        // surface.
        for (float& s : block) s = level(random);
        effect.Process(block.data(), channels, 512);
        for (float s : block)
            if (!std::isfinite(s)) return false;
    }
    return true;
}

TEST(EffectRobustness, CreationGivesTheClassOfEachType) {
    struct Case {
        AudioEffectType type;
        // The lambdas capture nothing, so they convert to plain function pointers.
        bool (*is)(AudioEffect*);
    };
    const Case kCases[] = {
        {AudioEffectType::Delay, [](AudioEffect* e) { return dynamic_cast<DelayEffect*>(e) != nullptr; }},
        {AudioEffectType::HPF2, [](AudioEffect* e) { return dynamic_cast<HPF2Effect*>(e) != nullptr; }},
        {AudioEffectType::LPF2, [](AudioEffect* e) { return dynamic_cast<LPF2Effect*>(e) != nullptr; }},
        {AudioEffectType::Reverb1, [](AudioEffect* e) { return dynamic_cast<Reverb1Effect*>(e) != nullptr; }},
        {AudioEffectType::Tremolo, [](AudioEffect* e) { return dynamic_cast<TremoloEffect*>(e) != nullptr; }},
        {AudioEffectType::PeakEQ, [](AudioEffect* e) { return dynamic_cast<PeakEQEffect*>(e) != nullptr; }},
        {AudioEffectType::HiShelf, [](AudioEffect* e) { return dynamic_cast<HiShelfEffect*>(e) != nullptr; }},
        {AudioEffectType::LoShelf, [](AudioEffect* e) { return dynamic_cast<LoShelfEffect*>(e) != nullptr; }},
        {AudioEffectType::EQ, [](AudioEffect* e) { return dynamic_cast<EQEffect*>(e) != nullptr; }},
    };
    for (const Case& c : kCases) {
        auto effect = AudioEffect::Create(c.type, nullptr, kStereo48k);
        // Stops before the cast check, so a type that could not be created is reported under its
        // number.
        ASSERT_NE(effect, nullptr) << static_cast<int>(c.type);
        EXPECT_TRUE(c.is(effect.get())) << static_cast<int>(c.type);
    }
}

// Each bad value is tried in one parameter at a time, along both ways in: through the list given
// at creation and through SetParam on a running default effect. Both paths need their own
// protection, as a value can arrive by either.
TEST(EffectRobustness, BadParametersNeverPutANumberThatIsNotFiniteInTheMix) {
    for (int type : kFilterAndTimeTypes) {
        for (int index = 0; index < ParamCount(type); ++index) {
            for (double value : kBadValues) {
                std::vector<double> params = Defaults(type);
                params[index] = value;
                auto created = AudioEffect::Create(static_cast<AudioEffectType>(type), params.data(), kStereo48k);
                EXPECT_TRUE(StaysFinite(*created)) << "type " << type << " created with " << index << " = " << value;

                auto set = AudioEffect::Create(static_cast<AudioEffectType>(type), nullptr, kStereo48k);
                set->SetParam(index, value);
                EXPECT_TRUE(StaysFinite(*set)) << "type " << type << " set " << index << " = " << value;
            }
        }
    }
}

TEST(EffectRobustness, AnEqualiserWithBadBandsStaysFinite) {
    auto eq = AudioEffect::Create(AudioEffectType::EQ, nullptr, kStereo48k);
    std::vector<std::shared_ptr<AudioEffect>> bands;
    const AudioEffectType kBandTypes[] = {AudioEffectType::HPF2, AudioEffectType::LoShelf, AudioEffectType::PeakEQ,
                                          AudioEffectType::HiShelf, AudioEffectType::LPF2};
    for (AudioEffectType type : kBandTypes) {
        bands.push_back(AudioEffect::Create(type, nullptr, kStereo48k));
        // Starts at 1 to leave the bypass switch off; a bypassed band could hide what its bad
        // settings do.
        for (int index = 1; index < ParamCount(static_cast<int>(type)); ++index) bands.back()->SetParam(index, DBL_MAX);
        // The slot is the band's position in the list, 0 to 4, taken after the push. The equaliser
        // and the list share each band.
        static_cast<EQEffect&>(*eq).SetSubEffect(static_cast<int>(bands.size()) - 1, bands.back());
    }
    EXPECT_TRUE(StaysFinite(*eq));
}

// One effect object goes through the whole cycle of no device, a 48 kHz stereo device and no
// device again. State kept from one format must therefore not spoil the output under the next.
TEST(EffectRobustness, WithoutAnOutputDeviceEveryEffectRunsAndLaterAdoptsOne) {
    for (int type : kFilterAndTimeTypes) {
        // An empty DeviceFormat stands for having no output device, so any coefficient or length
        // derived from the sample rate must cope with a rate of zero.
        auto effect = AudioEffect::Create(static_cast<AudioEffectType>(type), nullptr, DeviceFormat{});
        EXPECT_TRUE(StaysFinite(*effect)) << "type " << type << " without a device";
        effect->OnDeviceChange(kStereo48k);
        EXPECT_TRUE(StaysFinite(*effect)) << "type " << type << " on a device";
        // A block wider than every limit is read and written within its bounds.
        EXPECT_TRUE(StaysFinite(*effect, 12)) << "type " << type << " given 12 channels";
        effect->OnDeviceChange(DeviceFormat{});
        EXPECT_TRUE(StaysFinite(*effect)) << "type " << type << " after the device went";
    }
}

// Counts calls to CountedAlloc; the other two hooks leave it alone.
int g_allocations = 0;
void* CountedAlloc(uint64_t size) {
    ++g_allocations;
    return malloc(size);
}
void* CountedAllocAligned(int32_t, uint64_t size) { return malloc(size); }
void CountedFree(void* pointer) { free(pointer); }

// The counting allocator must be installed before any effect is created. The equaliser is allowed
// to allocate on its first block, so it is run once before the count is reset, and from then on
// processing must not allocate.
TEST(EffectRobustness, ProcessingAllocatesNothingOnceTheEqualiserHasItsScratch) {
    const ZZAL_AllocatorFunctions counting = {CountedAlloc, CountedAllocAligned, CountedFree};
    ASSERT_EQ(ZZAL_SetAllocatorFunctions(&counting), 0);
    {
        // The inner scope destroys the effects and their buffers before the default allocator
        // returns, so memory taken through these hooks is also released through them.
        std::vector<std::shared_ptr<AudioEffect>> effects;
        for (int type = 0; type < kAudioEffectTypeCount; ++type)
            effects.push_back(AudioEffect::Create(static_cast<AudioEffectType>(type), nullptr, kStereo48k));
        auto& eq = static_cast<EQEffect&>(*effects[static_cast<int>(AudioEffectType::EQ)]);
        eq.SetSubEffect(0, effects[static_cast<int>(AudioEffectType::PeakEQ)]);
        std::vector<float> block(2 * 1024, 0.25f);
        // Warms up with the largest block the loop will use, 1024 frames, so the scratch is
        // already big enough for each later call.
        effects[static_cast<int>(AudioEffectType::EQ)]->Process(block.data(), 2, 1024);
        g_allocations = 0;
        // Round 1 drops to 256 frames and round 2 returns to 1024, which would expose scratch that
        // is reallocated whenever the block size changes.
        for (int round = 0; round < 3; ++round)
            for (auto& effect : effects) effect->Process(block.data(), 2, round == 1 ? 256 : 1024);
        EXPECT_EQ(g_allocations, 0);
    }
    ASSERT_EQ(ZZAL_SetAllocatorFunctions(nullptr), 0);
}

}  // namespace effect_robustness_test
