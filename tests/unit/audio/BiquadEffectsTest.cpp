// The five cookbook filters and the equaliser that runs them as its bands.
#include "ZZAL/src/AudioEffect.h"
#include "ZZAL/src/AudioMixer.h"
#include "ZZAL/src/BiquadEffect.h"
#include "ZZAL/src/EQEffect.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace biquad_effects_test {

const DeviceFormat kStereo48k{48000, 2};

std::shared_ptr<AudioEffect> Make(AudioEffectType type, std::vector<double> params,
                                  const DeviceFormat& format = kStereo48k) {
    return AudioEffect::Create(type, params.data(), format);
}

std::vector<float> Noise(size_t count, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(-0.5f, 0.5f);
    std::vector<float> samples(count);
    for (float& s : samples) s = level(random);
    return samples;
}

// The steady amplitude gain of a mono sine at `hertz` through the effect:
// two seconds to settle, then the level of a window of 2000 frames (whole
// cycles of every frequency asked here) against the input's.
double SineGain(AudioEffect& effect, double hertz, int rate) {
    std::vector<float> sine(2 * rate + 2000);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(0.25 * std::sin(2 * M_PI * hertz * i / rate));
    std::vector<float> out = sine;
    effect.Process(out.data(), 1, static_cast<int>(out.size()));
    double in = 0, filtered = 0;
    for (size_t i = sine.size() - 2000; i < sine.size(); ++i) {
        in += double(sine[i]) * sine[i];
        filtered += double(out[i]) * out[i];
    }
    return std::sqrt(filtered / in);
}

TEST(BiquadEffects, TheCutoffStopsBelowTheDeviceBound) {
    // A cookbook low-pass has the gain q at its own frequency, so a sine at
    // 0.45 x the rate comes out q times louder exactly when the cutoff landed there.
    struct Case {
        int rate;
        double bound;
    };
    for (const Case& c : {Case{48000, 21600}, Case{44100, 19845}}) {
        auto lowPass = Make(AudioEffectType::LPF2, {0, 30000, 1.5}, {c.rate, 1});
        EXPECT_NEAR(SineGain(*lowPass, c.bound, c.rate), 1.5, 1e-3) << c.rate;
    }
    // Set after creation, the cutoff is held to the same bound.
    auto lowPass = Make(AudioEffectType::LPF2, {0, 500, 1.5}, {48000, 1});
    lowPass->SetParam(1, 1e9);
    EXPECT_NEAR(SineGain(*lowPass, 21600, 48000), 1.5, 1e-3);
}

TEST(BiquadEffects, WithoutADeviceTheInputPassesUntilARateIsKnown) {
    auto lowPass = Make(AudioEffectType::LPF2, {0, 5000, 1}, {0, 0});
    std::vector<float> noise = Noise(2000);
    std::vector<float> out = noise;
    lowPass->Process(out.data(), 1, 2000);
    EXPECT_EQ(out, noise);

    // The cutoff became the lowest, 10 Hz, and stays there on a device: a
    // 1 kHz sine is all but gone, though 5000 Hz was asked for.
    lowPass->OnDeviceChange({48000, 1});
    EXPECT_LT(SineGain(*lowPass, 1000, 48000), 1e-3);
    lowPass->SetParam(1, 5000);
    EXPECT_NEAR(SineGain(*lowPass, 1000, 48000), 1.0, 0.05);
}

TEST(BiquadEffects, BypassPassesTheInputAndKeepsTheHistories) {
    auto bypassed = Make(AudioEffectType::PeakEQ, {1, 1500, 2, 4});
    auto running = Make(AudioEffectType::PeakEQ, {0, 1500, 2, 4});
    std::vector<float> first = Noise(2 * 512, 1);
    std::vector<float> passed = first, filtered = first;
    bypassed->Process(passed.data(), 2, 512);
    running->Process(filtered.data(), 2, 512);
    EXPECT_EQ(passed, first);
    EXPECT_NE(filtered, first);

    // Switched on, it goes on from the histories it kept while bypassed.
    bypassed->SetParam(0, 0);
    std::vector<float> second = Noise(2 * 512, 2);
    std::vector<float> resumed = second, continued = second;
    bypassed->Process(resumed.data(), 2, 512);
    running->Process(continued.data(), 2, 512);
    EXPECT_EQ(resumed, continued);
}

TEST(BiquadEffects, ChannelsHaveTheirOwnHistoriesAndAtMostEightAreFiltered) {
    auto stereo = Make(AudioEffectType::HPF2, {0, 1500, 1.5});
    std::vector<float> block(2 * 64, 0.0f);
    block[0] = 1.0f;  // an impulse on the left only
    stereo->Process(block.data(), 2, 64);
    for (int f = 0; f < 64; ++f) EXPECT_EQ(block[2 * f + 1], 0.0f) << f;
    EXPECT_NE(block[2], 0.0f);

    // Ten channels are filtered as eight with a stride of 8: the first
    // 8 x frames samples as an eight-channel block, the rest untouched.
    const int frames = 100;
    auto wide = Make(AudioEffectType::LoShelf, {0, 500, 1, 3});
    auto eight = Make(AudioEffectType::LoShelf, {0, 500, 1, 3});
    std::vector<float> ten = Noise(10 * frames);
    std::vector<float> asEight(ten.begin(), ten.begin() + 8 * frames);
    std::vector<float> original = ten;
    wide->Process(ten.data(), 10, frames);
    eight->Process(asEight.data(), 8, frames);
    EXPECT_TRUE(std::equal(asEight.begin(), asEight.end(), ten.begin()));
    EXPECT_TRUE(std::equal(ten.begin() + 8 * frames, ten.end(), original.begin() + 8 * frames));
}

TEST(BiquadEffects, ShelvesAndPeakHaveTheirGainWhereTheCookbookPutsIt) {
    // "gain" is the linear gain at the band centre, or far out on the shelf.
    struct Case {
        AudioEffectType type;
        double frequency, gain, probe, expected;
    };
    const Case kCases[] = {
        {AudioEffectType::PeakEQ, 2000, 4, 2000, 4},     {AudioEffectType::PeakEQ, 2000, 0.25, 2000, 0.25},
        {AudioEffectType::LoShelf, 500, 2, 30, 2},       {AudioEffectType::LoShelf, 500, 2, 15000, 1},
        {AudioEffectType::HiShelf, 5000, 0.5, 20000, 0.5}, {AudioEffectType::HiShelf, 5000, 0.5, 100, 1},
    };
    for (const Case& c : kCases) {
        auto filter = Make(c.type, {0, c.frequency, 1, c.gain}, {48000, 1});
        EXPECT_NEAR(SineGain(*filter, c.probe, 48000), c.expected, 0.02 * c.expected)
            << static_cast<int>(c.type) << " at " << c.probe << " Hz";
    }
}

// The equaliser's eight bands, as the script side fills them.
struct Equaliser {
    std::shared_ptr<AudioEffect> eq = Make(AudioEffectType::EQ, {0});
    std::vector<std::shared_ptr<AudioEffect>> bands = {
        Make(AudioEffectType::HPF2, {0, 60, 1}),         Make(AudioEffectType::LoShelf, {0, 200, 1, 2}),
        Make(AudioEffectType::PeakEQ, {0, 500, 1, 0.5}), Make(AudioEffectType::PeakEQ, {0, 1000, 2, 3}),
        Make(AudioEffectType::PeakEQ, {0, 2500, 1, 0.7}), Make(AudioEffectType::PeakEQ, {0, 5000, 1, 1.5}),
        Make(AudioEffectType::HiShelf, {0, 8000, 1, 0.5}), Make(AudioEffectType::LPF2, {0, 16000, 1})};

    Equaliser() {
        for (int i = 0; i < 8; ++i) static_cast<EQEffect&>(*eq).SetSubEffect(i, bands[i]);
    }
};

TEST(EqualiserEffect, RunsItsBandsInOrderOnTheSameBlock) {
    Equaliser equaliser;
    std::vector<float> block = Noise(2 * 256);
    std::vector<float> chained = block;
    // Twins of the bands, run one after the other by hand.
    Equaliser twins;
    equaliser.eq->Process(block.data(), 2, 256);
    for (auto& band : twins.bands) band->Process(chained.data(), 2, 256);
    EXPECT_EQ(block, chained);
}

TEST(EqualiserEffect, BypassedItGivesTheBlockBackWhileItsBandsRun) {
    Equaliser bypassed, running;
    bypassed.eq->SetParam(0, 1);
    std::vector<float> first = Noise(2 * 512, 3);
    std::vector<float> passed = first, equalised = first;
    bypassed.eq->Process(passed.data(), 2, 512);
    running.eq->Process(equalised.data(), 2, 512);
    EXPECT_EQ(passed, first);

    // Its bands went on meanwhile: switched back, it matches one never bypassed.
    bypassed.eq->SetParam(0, 0);
    std::vector<float> second = Noise(2 * 512, 4);
    std::vector<float> resumed = second, continued = second;
    bypassed.eq->Process(resumed.data(), 2, 512);
    running.eq->Process(continued.data(), 2, 512);
    EXPECT_EQ(resumed, continued);

    // A larger block later is given back whole too.
    bypassed.eq->SetParam(0, 1);
    std::vector<float> larger = Noise(2 * 2048, 5);
    std::vector<float> kept = larger;
    bypassed.eq->Process(kept.data(), 2, 2048);
    EXPECT_EQ(kept, larger);
}

TEST(EqualiserEffect, AReleasedBandIsSkippedAndNotKeptAlive) {
    Equaliser equaliser, twins;
    std::weak_ptr<AudioEffect> third = equaliser.bands[3];
    equaliser.bands[3].reset();
    EXPECT_TRUE(third.expired());

    std::vector<float> block = Noise(2 * 256);
    std::vector<float> chained = block;
    equaliser.eq->Process(block.data(), 2, 256);
    for (int i = 0; i < 8; ++i)
        if (i != 3) twins.bands[i]->Process(chained.data(), 2, 256);
    EXPECT_EQ(block, chained);

    // An emptied slot is skipped the same way; indices past the slots are ignored.
    auto& eq = static_cast<EQEffect&>(*equaliser.eq);
    eq.SetSubEffect(0, nullptr);
    eq.SetSubEffect(8, twins.bands[0]);
    eq.SetSubEffect(-1, twins.bands[0]);
    std::vector<float> again = Noise(2 * 256, 9);
    std::vector<float> twin = again;
    equaliser.eq->Process(again.data(), 2, 256);
    for (int i = 1; i < 8; ++i)
        if (i != 3) twins.bands[i]->Process(twin.data(), 2, 256);
    EXPECT_EQ(again, twin);
}

TEST(EqualiserEffect, BandsComeAndGoWhileTheOutputThreadRunsIt) {
    // The output thread runs the equaliser under the mixer's lock while the
    // engine's caller fills and empties its slots and releases bands.
    AudioMixer mixer;
    g_AudioMixer = &mixer;
    auto eq = Make(AudioEffectType::EQ, {0});
    std::atomic<bool> done{false};
    std::thread output([&] {
        while (!done.load()) {
            std::vector<float> noise = Noise(2 * 256);
            AudioMutexLock hold(mixer.Lock());
            eq->Process(noise.data(), 2, 256);
        }
    });
    for (int round = 0; round < 400; ++round) {
        auto band = Make(AudioEffectType::PeakEQ, {0, 1000, 1, 2});
        static_cast<EQEffect&>(*eq).SetSubEffect(round % 8, round % 3 ? band : nullptr);
    }  // each band is released as the round ends, perhaps while it runs
    done.store(true);
    output.join();
    g_AudioMixer = nullptr;
}

}  // namespace biquad_effects_test
