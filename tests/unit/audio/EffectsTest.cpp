// The effect base, and the gain, compressor and bitcrusher effects.
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/AudioEffectParams.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/BitcrusherEffect.h"
#include "ZZAL/src/CompressorEffect.h"
#include "ZZAL/src/GainEffect.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace {

const DeviceFormat kFormat{48000, 2};

// Only the data pointer is passed on, without a length, so the list must hold a value for each
// parameter of the type.
std::shared_ptr<AudioEffect> Make(AudioEffectType type, std::vector<double> params) {
    return AudioEffect::Create(type, params.data(), kFormat);
}

TEST(AudioEffects, CreationByTypeAndIds) {
    // Types just outside the table at both ends, 12 and -1, give null instead of an effect.
    EXPECT_EQ(AudioEffect::Create(static_cast<AudioEffectType>(12), nullptr, kFormat), nullptr);
    EXPECT_EQ(AudioEffect::Create(static_cast<AudioEffectType>(-1), nullptr, kFormat), nullptr);
    auto first = Make(AudioEffectType::Gain, {0, 1});
    auto second = Make(AudioEffectType::Compressor, {0, 1, 0.125, 4, 0.05, 0.25, 1});
    EXPECT_EQ(second->GetId(), first->GetId() + 1);

    // The gain stage of a mixer's first bus takes the next id.
    AudioMixer mixer;
    // Ids come from one counter shared by registered effects and a bus's built-in gain stage.
    // Building the mixer uses one id, so the bitcrusher created next gets the second effect's id
    // plus 2, and CreateEffect returns that id as the handle.
    EXPECT_EQ(mixer.MainBus()->gainStage.GetId(), second->GetId() + 1);
    EXPECT_EQ(mixer.CreateEffect(AudioEffectType::Bitcrusher, nullptr), second->GetId() + 2);
}

TEST(AudioEffects, BypassIsAnyPositiveValue) {
    struct Case {
        double value;
        bool bypassed;
    };
    // NaN counts as not bypassed because it does not compare greater than zero.
    const Case kCases[] = {{0.5, true}, {1, true}, {7, true}, {0, false}, {-3, false}, {NAN, false}};
    for (const Case& c : kCases) {
        auto gain = Make(AudioEffectType::Gain, {c.value, 1});
        EXPECT_EQ(gain->IsBypassed(), c.bypassed) << c.value;
        // Switches bypass off first, so the second check sees the result of SetParam and not what
        // creation left behind.
        gain->SetParam(0, 0);
        gain->SetParam(0, c.value);
        EXPECT_EQ(gain->IsBypassed(), c.bypassed) << c.value;
    }
}

TEST(AudioEffects, GainAppliesAtOnceOnEveryChannel) {
    auto gain = Make(AudioEffectType::Gain, {0, 1});
    gain->SetParam(9, 0.0);  // no such parameter
    // Twelve channels of three frames. Checking each sample shows that the new gain holds from the
    // first frame, without a ramp, and on every channel.
    std::vector<float> block(12 * 3, 0.5f);
    gain->SetParam(1, 0.0);
    gain->Process(block.data(), 12, 3);
    for (float s : block) EXPECT_EQ(s, 0.0f);

    gain->SetParam(1, 2.0);
    std::fill(block.begin(), block.end(), 0.25f);
    gain->Process(block.data(), 12, 3);
    for (float s : block) EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(static_cast<GainEffect&>(*gain).GetGain(), 2.0);
    gain->SetParam(1, -4.0);
    // A negative gain is clamped to zero rather than inverting the signal.
    EXPECT_EQ(static_cast<GainEffect&>(*gain).GetGain(), 0.0);
}

// Runs a steady full-scale stereo signal through a compressor for `seconds`.
float CompressedLevel(CompressorEffect& compressor, float level, double seconds) {
    std::vector<float> block(2 * 480);
    float last = 0;
    // A block of 480 frames lasts 10 ms at 48 kHz, so there are 100 blocks to a second.
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
        std::fill(block.begin(), block.end(), level);
        compressor.Process(block.data(), 2, 480);
        last = block.back();
    }
    return last;
}

// Full scale lies 18.06 dB above the threshold of 0.125. A ratio of 4 lets a quarter of that
// through, so the output drops by 0.75 * 18.0618 = 13.546 dB. Two seconds is 40 times the 0.05 s
// attack, long enough for the envelope to settle.
TEST(AudioEffects, CompressorReducesThreeQuartersOfTheExcess) {
    std::vector<double> params = {0, 1, 0.125, 4, 0.05, 0.25, 1};
    CompressorEffect compressor(params.data(), kFormat);
    float out = CompressedLevel(compressor, 1.0f, 2.0);
    EXPECT_NEAR(compressor.Envelope(), 18.0618, 0.01);  // 20 log10(1 / 0.125)
    EXPECT_NEAR(20 * std::log10(out), -13.546, 0.01);

    // Silence lets the envelope fall back with the release.
    CompressedLevel(compressor, 0.0f, 1.0);
    // One second of release would leave exp(-4) of the envelope; the bound allows for 0.9 seconds,
    // exp(-3.6) or about 0.49 dB, so small timing differences do not fail it.
    EXPECT_LT(compressor.Envelope(), 18.0618 * std::exp(-0.9 / 0.25));

    // Bypassed, it still follows the input: un-bypassed, the full reduction is there at once.
    compressor.SetParam(0, 1);
    std::vector<float> loud(2 * 480, 1.0f);
    for (int i = 0; i < 200; ++i) {
        std::fill(loud.begin(), loud.end(), 1.0f);
        compressor.Process(loud.data(), 2, 480);
        ASSERT_EQ(loud[0], 1.0f);
    }
    compressor.SetParam(0, 0);
    // A single frame leaves no time for an attack, so the full reduction here can only come from
    // an envelope that kept running during bypass.
    float frame[2] = {1.0f, 1.0f};
    compressor.Process(frame, 2, 1);
    EXPECT_NEAR(20 * std::log10(frame[0]), -13.546, 0.02);
}

TEST(AudioEffects, BitcrusherQuantisesAndHolds) {
    struct Case {
        double input;
        int resolution;
        double crushed;
    };
    // The expected values follow from unequal scales on each side of zero. At 3 bits 0.26 * 3 =
    // 0.78 rounds to 1 and gives 1/3, while -0.26 * 4 = -1.04 rounds to -1 and gives -0.25. Input
    // beyond full scale is clipped to 1.
    const Case kCases[] = {{0.3, 2, 0.0}, {-0.3, 2, -0.5}, {0.8, 2, 1.0}, {-0.8, 2, -1.0}, {0.26, 3, 1.0 / 3},
                           {-0.26, 3, -0.25}, {3.0, 8, 1.0}, {NAN, 8, -1.0}};
    for (const Case& c : kCases) {
        // Held for two frames, fully wet: the second frame is the crushed value alone.
        auto crusher = Make(AudioEffectType::Bitcrusher, {0, 1, 2, static_cast<double>(c.resolution), 1});
        // The second input is zero, so whatever comes out there is the value held from the first
        // frame.
        float frames[2] = {static_cast<float>(c.input), 0.0f};
        crusher->Process(frames, 1, 2);
        EXPECT_NEAR(frames[1], c.crushed, 1e-6) << c.input << " at " << c.resolution << " bits";
    }

    auto holding = Make(AudioEffectType::Bitcrusher, {0, 1, 4, 16, 1});
    std::vector<float> ramp = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    holding->Process(ramp.data(), 1, 6);
    // The tolerance covers 16-bit quantisation, whose steps are about 0.00003. A hold of 4 repeats
    // the first sample through index 3 and takes a new one at index 4.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ramp[i], 0.1, 1e-4) << i;
    EXPECT_NEAR(ramp[4], 0.5, 1e-4);

    auto dry = Make(AudioEffectType::Bitcrusher, {0, 1, 4, 2, 0});
    std::vector<float> passed = {0.3f, -0.3f, 0.7f};
    dry->Process(passed.data(), 1, 3);
    // With the mix at zero the input must come through bit for bit, despite the coarse 2-bit
    // setting.
    EXPECT_EQ(passed, (std::vector<float>{0.3f, -0.3f, 0.7f}));
}

TEST(AudioEffects, SmoothersAndRamps) {
    OnePoleSmoother smoother;
    smoother.Reset(0.0);
    smoother.target = 1.0;
    // Starting from 0 with a target of 1, the first step equals the smoothing coefficient itself.
    EXPECT_NEAR(smoother.Advance(), 0.02584021599565367, 1e-15);

    RampedParam ramp;
    ramp.Reset(0.0f);
    ramp.SetTarget(1.0);
    // After 720 steps the sum of the increments is only close to the target, because of float
    // rounding; the next Advance returns the target itself, so no error remains.
    for (int i = 0; i < 720; ++i) ramp.Advance();
    EXPECT_NEAR(ramp.current, 1.0f, 1e-4);
    EXPECT_EQ(ramp.Advance(), 1.0f);  // the step after the ramp lands exactly
}

TEST(AudioEffects, ParameterRowsClampTheEngineToo) {
    const AudioEffectDescriptor& compressor = g_AudioEffectDescriptors[static_cast<int>(AudioEffectType::Compressor)];
    EXPECT_STREQ(compressor.effectName, "CompressorEffect");
    // The three calls cover a value above the maximum, one below the minimum and NaN, which has to
    // turn into a usable number.
    EXPECT_EQ(AudioEffect_ClampParam(AudioEffectType::Compressor, 2, 5.0), 1.0);
    EXPECT_EQ(AudioEffect_ClampParam(AudioEffectType::Compressor, 4, 0.0), 0.001);
    EXPECT_EQ(AudioEffect_ClampParam(AudioEffectType::Bitcrusher, 2, NAN), 1.0);
}

}  // namespace
