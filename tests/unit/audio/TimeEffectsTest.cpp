// The delay, the reverb and the tremolo.
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/DelayEffect.h"
#include "ZZAL/src/Reverb1Effect.h"
#include "ZZAL/src/TremoloEffect.h"
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

namespace time_effects_test {

std::shared_ptr<AudioEffect> Make(AudioEffectType type, std::vector<double> params, const DeviceFormat& format) {
    return AudioEffect::Create(type, params.data(), format);
}

int FirstNonZero(const std::vector<float>& samples, int channel, int channels) {
    for (size_t f = 0; f * channels < samples.size(); ++f)
        if (samples[f * channels + channel] != 0.0f) return static_cast<int>(f);
    return -1;
}

// Mono frames whose values count up from 1: a fully wet delay without
// feedback then gives out at each frame the value it read.
std::vector<float> Counting(int frames) {
    std::vector<float> samples(frames);
    for (int f = 0; f < frames; ++f) samples[f] = static_cast<float>(f + 1);
    return samples;
}

TEST(DelayEffect, TimeZeroIsOneFrameAndFiveSecondsIsTheWholeLine) {
    struct Case {
        double seconds;
        int lag;  // frames from the input to its echo
    };
    for (const Case& c : {Case{0, 1}, Case{0.25, 12001}, Case{5, 240001}}) {
        auto delay = Make(AudioEffectType::Delay, {0, c.seconds, 0, 1}, {48000, 2});
        std::vector<float> block(2 * (c.lag + 10), 0.0f);
        block[0] = 1.0f;
        block[1] = -1.0f;
        delay->Process(block.data(), 2, c.lag + 10);
        EXPECT_EQ(FirstNonZero(block, 0, 2), c.lag) << c.seconds;
        EXPECT_EQ(block[2 * c.lag], 1.0f);
        EXPECT_EQ(block[2 * c.lag + 1], -1.0f);
    }
    auto longest = Make(AudioEffectType::Delay, {0, 5, 0, 1}, {48000, 2});
    EXPECT_EQ(static_cast<DelayEffect&>(*longest).Line().Frames(), 240001);
}

TEST(DelayEffect, ATimeChangeGlidesAndIsExactFromThe721stFrame) {
    const int rate = 48000;
    auto delay = Make(AudioEffectType::Delay, {0, 0.2, 0, 1}, {rate, 1});
    std::vector<float> before = Counting(20000);
    delay->Process(before.data(), 1, 20000);
    EXPECT_EQ(before.back(), 20000.0f - 9600.0f - 1.0f);  // frame n reads the input of n - 9601

    delay->SetParam(1, 0.4);
    std::vector<float> after(2000);
    for (int f = 0; f < 2000; ++f) after[f] = static_cast<float>(20001 + f);
    delay->Process(after.data(), 1, 2000);
    // Halfway through the ramp the delay is half way too.
    double lagMid = 20001 + 359 - after[359];
    EXPECT_NEAR(lagMid, 1 + 0.3 * rate, 2.0);
    // From the 721st frame on the time is the float 0.4 exactly, a little
    // over 19200 frames, so each output lies that fraction below a count.
    const double fraction = rate * static_cast<double>(0.4f) - 19200.0;
    for (int f = 720; f < 2000; ++f) ASSERT_EQ(after[f], static_cast<float>(20001.0 + f - 19201 - fraction)) << f;

    // In short blocks, those after the glide has ended give the same frames.
    auto twin = Make(AudioEffectType::Delay, {0, 0.2, 0, 1}, {rate, 1});
    std::vector<float> twinBefore = Counting(20000);
    twin->Process(twinBefore.data(), 1, 20000);
    twin->SetParam(1, 0.4);
    std::vector<float> twinAfter(2000);
    for (int f = 0; f < 2000; ++f) twinAfter[f] = static_cast<float>(20001 + f);
    for (int f = 0; f < 2000; f += 100) twin->Process(twinAfter.data() + f, 1, 100);
    EXPECT_EQ(twinAfter, after);
}

TEST(DelayEffect, BypassedItPassesTheInputWhileTheEchoesFill) {
    auto bypassed = Make(AudioEffectType::Delay, {1, 0.01, 0.5, 0.5}, {48000, 2});
    auto running = Make(AudioEffectType::Delay, {0, 0.01, 0.5, 0.5}, {48000, 2});
    std::vector<float> input(2 * 1000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.01f * i);
    std::vector<float> passed = input, echoed = input;
    bypassed->Process(passed.data(), 2, 1000);
    running->Process(echoed.data(), 2, 1000);
    EXPECT_EQ(passed, input);

    bypassed->SetParam(0, 0);
    std::vector<float> silence(2 * 1000, 0.0f), tail(2 * 1000, 0.0f);
    bypassed->Process(silence.data(), 2, 1000);
    running->Process(tail.data(), 2, 1000);
    EXPECT_EQ(silence, tail);
    EXPECT_NE(FirstNonZero(silence, 0, 2), -1);
}

TEST(DelayEffect, ABlockWiderThanTheDeviceKeepsItsExtraChannels) {
    auto delay = Make(AudioEffectType::Delay, {0, 0, 0, 1}, {48000, 2});
    std::vector<float> block(6 * 100);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i);
    std::vector<float> original = block;
    delay->Process(block.data(), 6, 100);
    for (int f = 1; f < 100; ++f) {
        EXPECT_EQ(block[6 * f], original[6 * (f - 1)]) << f;
        for (int k = 2; k < 6; ++k) ASSERT_EQ(block[6 * f + k], original[6 * f + k]) << f << " " << k;
    }
    // A new device with more channels makes room for them.
    delay->OnDeviceChange({48000, 6});
    delay->Process(block.data(), 6, 100);
    EXPECT_EQ(block[6 * 1 + 5], original[6 * 0 + 5]);
}

TEST(ReverbEffect, SizeAndDampSetTheCombs) {
    struct Case {
        double size, damp;
        float feedback, damp1, damp2;
    };
    const Case kCases[] = {{1, 1, 0.98f, 0.4f, 0.6f}, {0, 0, 0.7f, 0.0f, 1.0f}, {7, -2, 0.98f, 0.0f, 1.0f},
                           {NAN, NAN, 0.7f, 0.0f, 1.0f}};
    for (const Case& c : kCases) {
        auto reverb = Make(AudioEffectType::Reverb1, {0, 0.5, 0.5, 0.35}, {48000, 2});
        reverb->SetParam(1, c.size);
        reverb->SetParam(2, c.damp);
        auto& r = static_cast<Reverb1Effect&>(*reverb);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 8; ++i) {
                const CombFilter& comb = r.Comb(channel, i);
                EXPECT_EQ(comb.feedback, c.feedback) << c.size;
                EXPECT_EQ(comb.damp1, c.damp1) << c.damp;
                EXPECT_EQ(comb.damp2, c.damp2) << c.damp;
            }
    }
}

TEST(ReverbEffect, ChannelsFollowTheDeviceWithTheTuningsOfTheirParity) {
    auto reverb = Make(AudioEffectType::Reverb1, {0, 0.7, 0.1, 1}, {48000, 2});
    auto& r = static_cast<Reverb1Effect&>(*reverb);
    EXPECT_EQ(r.ChannelCount(), 2);
    EXPECT_EQ(r.Comb(2, 0).buffer, nullptr);

    // Given six channels on a two-channel device it works on two with a
    // stride of 2: the first 2 x frames samples, the rest untouched.
    const int frames = 3000;
    std::vector<float> six(6 * frames, 0.0f);
    six[0] = six[1] = 1.0f;
    std::vector<float> original = six;
    reverb->Process(six.data(), 6, frames);
    // The first echo comes out of the shortest comb: 1116 frames on even
    // channels, 1139 on odd ones.
    EXPECT_EQ(FirstNonZero(six, 0, 2), 1116);
    EXPECT_EQ(FirstNonZero(six, 1, 2), 1139);
    EXPECT_TRUE(std::equal(six.begin() + 2 * frames, six.end(), original.begin() + 2 * frames));

    reverb->OnDeviceChange({48000, 6});
    EXPECT_EQ(r.ChannelCount(), 6);
    const int32_t kEvenCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int32_t kOddCombs[] = {1139, 1211, 1300, 1379, 1445, 1514, 1580, 1640};
    const int32_t kEvenAllpasses[] = {556, 441, 341, 225};
    const int32_t kOddAllpasses[] = {579, 464, 364, 248};
    for (int channel = 0; channel < 6; ++channel) {
        bool odd = channel & 1;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.Comb(channel, i).size, (odd ? kOddCombs : kEvenCombs)[i]) << channel;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.Allpass(channel, i).size, (odd ? kOddAllpasses : kEvenAllpasses)[i]) << channel;
    }
    // Channels 0 and 1 kept their memory; the new ones start from silence.
    std::vector<float> quiet(6 * frames, 0.0f);
    for (int k = 2; k < 6; ++k) quiet[k] = 1.0f;
    reverb->Process(quiet.data(), 6, frames);
    EXPECT_EQ(FirstNonZero(quiet, 0, 6), 0);
    for (int k = 2; k < 6; ++k) EXPECT_EQ(FirstNonZero(quiet, k, 6), k % 2 ? 1139 : 1116) << k;

    reverb->OnDeviceChange({48000, 1});
    EXPECT_EQ(r.ChannelCount(), 1);
    EXPECT_EQ(r.Comb(1, 0).buffer, nullptr);
}

TEST(ReverbEffect, BypassedItPassesTheInputAndTheTailGoesOn) {
    auto bypassed = Make(AudioEffectType::Reverb1, {1, 0.7, 0.1, 0.5}, {48000, 2});
    auto running = Make(AudioEffectType::Reverb1, {0, 0.7, 0.1, 0.5}, {48000, 2});
    std::vector<float> input(2 * 2000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.013f * i);
    std::vector<float> passed = input, wet = input;
    bypassed->Process(passed.data(), 2, 2000);
    running->Process(wet.data(), 2, 2000);
    EXPECT_EQ(passed, input);
    bypassed->SetParam(0, 0);
    std::vector<float> a(2 * 2000, 0.0f), b(2 * 2000, 0.0f);
    bypassed->Process(a.data(), 2, 2000);
    running->Process(b.data(), 2, 2000);
    EXPECT_EQ(a, b);
}

// A tremolo at intensity 1 on a constant input of 1: its output is the
// oscillator's value. At 10240 Hz a rate of 20 moves the phase by exactly
// 1/512 a frame, one wavetable point.
std::vector<float> TremoloOutput(std::vector<double> params, int channels, int frames) {
    auto tremolo = Make(AudioEffectType::Tremolo, params, {10240, channels});
    std::vector<float> block(static_cast<size_t>(channels) * frames, 1.0f);
    tremolo->Process(block.data(), channels, frames);
    return block;
}

TEST(TremoloEffect, TheSquareIsSilentForHalfAPeriod) {
    std::vector<float> out = TremoloOutput({0, 20, 1, 0, 3}, 1, 1024);
    for (int f = 0; f < 1024; ++f) {
        int point = f % 512;
        ASSERT_EQ(out[f], point <= 255 ? 0.0f : 1.0f) << f;
    }
    // A rate above 20 runs at 20: the same period of 512 frames.
    EXPECT_EQ(TremoloOutput({0, 25, 1, 0, 3}, 1, 1024), out);
}

TEST(TremoloEffect, TheOffsetMovesOddChannelsOnly) {
    std::vector<float> out = TremoloOutput({0, 20, 1, 0.5, 3}, 4, 512);
    for (int f = 0; f < 512; ++f) {
        float even = f <= 255 ? 0.0f : 1.0f;
        ASSERT_EQ(out[4 * f], even) << f;
        ASSERT_EQ(out[4 * f + 2], even) << f;
        ASSERT_EQ(out[4 * f + 1], 1.0f - even) << f;
        ASSERT_EQ(out[4 * f + 3], 1.0f - even) << f;
    }
}

TEST(TremoloEffect, ShapesOutsideTheTablesAreClamped) {
    struct Case {
        double shape;
        int frame;      // phase frame / 512
        float expected;
    };
    const Case kCases[] = {
        {0, 128, 0.75f}, {-1, 128, 0.75f}, {1, 128, 0.25f}, {2, 256, 1.0f},  {2, 0, 0.0f},
        {4, 128, 0.5f},  {7, 128, 0.5f},   {7, 384, 0.5f},  {3.9, 128, 0.0f}, {NAN, 128, 0.75f},
    };
    for (const Case& c : kCases) {
        std::vector<float> out = TremoloOutput({0, 20, 1, 0, c.shape}, 1, 512);
        EXPECT_NEAR(out[c.frame], c.expected, 1e-6) << c.shape << " at " << c.frame;
    }
}

TEST(TremoloEffect, BypassedTheOscillatorsGoOn) {
    auto tremolo = Make(AudioEffectType::Tremolo, {1, 20, 1, 0, 3}, {10240, 1});
    std::vector<float> block(300, 1.0f);
    tremolo->Process(block.data(), 1, 300);
    EXPECT_EQ(block, std::vector<float>(300, 1.0f));
    // Switched on, it is where it would be had it never been bypassed: the
    // square passes up to the end of the period and is silent after it.
    tremolo->SetParam(0, 0);
    std::vector<float> next(300, 1.0f);
    tremolo->Process(next.data(), 1, 300);
    EXPECT_EQ(next[211], 1.0f);
    EXPECT_EQ(next[212], 0.0f);
}

}  // namespace time_effects_test
