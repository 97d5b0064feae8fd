// Buses, their effect slots and gain stage, and the sum into the main bus.
#include "ZZAL/src/AudioMixer.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// An effect that counts its blocks and adds 1 to every sample.
class CountingEffect : public AudioEffect {
public:
    void OnDeviceChange(const DeviceFormat& format) override {
        ++formatChanges;
        rate = format.sampleRate;
    }
    // The block count shows whether the effect ran at all; the added 1 shows in the output where
    // it ran relative to the gain.
    void Process(float* buffer, int channels, int frames) override {
        ++blocks;
        for (int i = 0; i < channels * frames; ++i) buffer[i] += 1.0f;
    }
    void SetParam(int, double) override {}
    int blocks = 0;
    int formatChanges = 0;
    int32_t rate = 0;
};

TEST(AudioBuffers, ResizeGrowsOnlyAndZeroes) {
    AudioBuffer empty;
    // A size of zero is raised to one channel and one frame, so even an empty buffer has a sample
    // to read.
    empty.Resize(0, 0);
    EXPECT_EQ(empty.Channels(), 1);
    EXPECT_EQ(empty.Frames(), 1);
    EXPECT_EQ(empty.Get(0, 0), 0.0f);

    AudioBuffer block;
    block.Resize(2, 800);
    // Samples are interleaved: channel 1 of frame 399 is index 399 x 2 + 1 = 799, the last sample
    // of the 2 x 400 shape set next. A resize that kept old contents would leave the 3 there.
    block.Set(1, 399, 3.0f);
    const float* allocation = block.Data();
    block.Resize(2, 400);
    EXPECT_EQ(block.Data(), allocation);
    EXPECT_EQ(block.CapacityFrames(), 800);
    EXPECT_EQ(block.Data()[799], 0.0f);  // the new shape is zeroed
    // Frame 500 still lies inside the 800 frames allocated, but the current shape of 400 decides,
    // so it reads as 0.
    EXPECT_EQ(block.Get(1, 500), 0.0f);  // outside the shape
    block.Set(5, 0, 1.0f);                // ignored
}

TEST(MixerGraph, TheMainBusIsBusZeroInEveryMixer) {
    // The second round would fail if bus numbers ran on from one mixer to the next.
    for (int restart = 0; restart < 2; ++restart) {
        AudioMixer mixer;
        EXPECT_EQ(mixer.MainBus()->GetId(), 0);
        EXPECT_EQ(mixer.FindBus(0), mixer.MainBus());
        EXPECT_EQ(mixer.AddBus(), 1);
        EXPECT_NE(mixer.FindBus(1), nullptr);
        EXPECT_EQ(mixer.FindBus(2), nullptr);
    }
}

TEST(MixerGraph, ProcessingOrderBypassAndSilentBuses) {
    AudioMixer mixer;
    // The global points at a local mixer, so it has to be cleared before the test returns.
    g_AudioMixer = &mixer;
    MixerBus* quiet = mixer.FindBus(mixer.AddBus());   // no emitters
    MixerBus* fed = mixer.FindBus(mixer.AddBus());
    MixerBus* bypassed = mixer.FindBus(mixer.AddBus());
    MixerEmitter a, b;
    mixer.RouteEmitter(&a, fed);
    mixer.RouteEmitter(&b, bypassed);
    bypassed->SetBypass(true);
    bypassed->SetGain(0.0);

    auto quietEffect = std::make_shared<CountingEffect>();
    auto fedEffect = std::make_shared<CountingEffect>();
    auto bypassedEffect = std::make_shared<CountingEffect>();
    quiet->SetEffect(0, quietEffect);
    fed->SetEffect(7, fedEffect);
    bypassed->SetEffect(0, bypassedEffect);
    fed->SetGain(0.5);

    // Comes before the inputs are filled: the 8 samples written to each bus are the 2 channels of
    // 4 frames given here.
    mixer.Prepare(2, 2, 4);
    for (MixerBus* bus : {quiet, fed, bypassed})
        for (int i = 0; i < 8; ++i) bus->Input().Data()[i] = 0.25f;
    std::vector<float> out(8, 0.0f);
    // Each sample sums to 0.25 + 0.625 + 0.25 = 1.125. With the gain ahead of the effect, the fed
    // bus would give 0.25 x 0.5 + 1 = 1.125 on its own and the sum would be 1.625.
    mixer.Process(out.data(), 2, 4);
    EXPECT_EQ(quietEffect->blocks, 0);
    EXPECT_EQ(fedEffect->blocks, 1);
    EXPECT_EQ(bypassedEffect->blocks, 0);
    // quiet 0.25 unchanged, fed (0.25 + 1) x 0.5, bypassed 0.25 untouched by its gain of 0.
    for (float s : out) EXPECT_FLOAT_EQ(s, 0.25f + 0.625f + 0.25f);
    g_AudioMixer = nullptr;
}

TEST(MixerGraph, SlotsRoutingAndRemoval) {
    AudioMixer mixer;
    MixerBus* bus = mixer.FindBus(mixer.AddBus());
    auto effect = std::make_shared<CountingEffect>();
    // Slots run from 0 to 7; the numbers just outside on either side are ignored.
    bus->SetEffect(8, effect);
    bus->SetEffect(-1, effect);
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(bus->GetEffect(slot), nullptr);
    EXPECT_EQ(bus->GetEffect(8), nullptr);

    // An effect dropped from the registry keeps running in its slot.
    int32_t id = mixer.CreateEffect(AudioEffectType::Gain, nullptr);
    // The slot shares ownership of the effect, so destroying the registry's entry does not end it.
    // The same id afterwards shows that it is still this effect.
    bus->SetEffect(3, mixer.GetEffect(id));
    mixer.DestroyEffect(id);
    EXPECT_EQ(mixer.GetEffect(id), nullptr);
    ASSERT_NE(bus->GetEffect(3), nullptr);
    EXPECT_EQ(bus->GetEffect(3)->GetId(), id);

    MixerEmitter one, two;
    mixer.RouteEmitter(&one, bus);
    mixer.RouteEmitter(&two, bus);
    // Routing an emitter to the bus it is already on must not list it twice, or the count would be
    // 3.
    mixer.RouteEmitter(&two, bus);
    EXPECT_EQ(bus->Emitters().size(), 2u);
    mixer.RemoveBus(mixer.MainBus());  // ignored
    EXPECT_EQ(mixer.FindBus(0), mixer.MainBus());
    // Removing a bus hands its emitters to the main bus, so none is left pointing at a bus that is
    // gone.
    mixer.RemoveBus(bus);
    EXPECT_EQ(one.bus, mixer.MainBus());
    EXPECT_EQ(two.bus, mixer.MainBus());
    EXPECT_EQ(mixer.MainBus()->Emitters().size(), 2u);
    // The main bus still exists here, so this list does not include it.
    EXPECT_TRUE(mixer.Buses().empty());
    mixer.RouteEmitter(nullptr, mixer.MainBus());
}

TEST(MixerGraph, ADeviceChangeReachesEveryLiveEffectOnce) {
    AudioMixer mixer;
    MixerBus* bus = mixer.FindBus(mixer.AddBus());
    auto shared = std::make_shared<CountingEffect>();
    auto slotOnly = std::make_shared<CountingEffect>();
    bus->SetEffect(0, shared);
    // The same effect now sits on two buses. Telling each slot in turn would notify it twice.
    mixer.MainBus()->SetEffect(2, shared);
    // This effect was never created through the mixer, so the change can reach it only by way of
    // its slot.
    bus->SetEffect(5, slotOnly);
    mixer.OnDeviceChange({44100, 2});
    EXPECT_EQ(shared->formatChanges, 1);
    EXPECT_EQ(slotOnly->formatChanges, 1);
    EXPECT_EQ(slotOnly->rate, 44100);
}

}  // namespace
