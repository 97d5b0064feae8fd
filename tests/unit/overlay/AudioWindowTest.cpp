// The Audio window's view of the engine's output: samples read as 32-bit
// floats or 16-bit integers over 32768, 8-bit and past-the-end samples as
// 0; copies of at most eight blocks kept between two takes, the newest; the
// window plots the blocks it took and widens the range seen by each sample.
#include "Files/Debug/DebugAudioMix.h"
#include "Files/Debug/DebugOverlayWindows.h"
#include "OverlayTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <typename T>
DebugAudioMix MixOf(const std::vector<T>& samples, int channels) {
    DebugAudioMix mix;
    mix.bytes.resize(samples.size() * sizeof(T));
    std::memcpy(mix.bytes.data(), samples.data(), mix.bytes.size());
    mix.totalSamples = static_cast<int>(samples.size());
    mix.channels = channels;
    mix.bytesPerSample = sizeof(T);
    return mix;
}

}  // namespace

TEST(AudioWindow, SamplesReadByTheirSize) {
    const DebugAudioMix floats = MixOf<float>({0.25f, -0.5f, 1.0f, 0.75f}, 2);
    const DebugAudioMix shorts = MixOf<int16_t>({16384, -32768, 32767, 0}, 2);
    const DebugAudioMix bytes = MixOf<uint8_t>({200, 10, 255, 0}, 2);
    const struct {
        const DebugAudioMix* mix;
        int point, channel;
        float want;
    } cases[] = {
        {&floats, 0, 0, 0.25f}, {&floats, 0, 1, -0.5f}, {&floats, 1, 0, 1.0f}, {&floats, 1, 1, 0.75f},
        {&floats, 2, 0, 0.0f},  {&floats, -1, 0, 0.0f},
        {&shorts, 0, 0, 0.5f},  {&shorts, 0, 1, -1.0f}, {&shorts, 1, 0, 32767.0f / 32768.0f},
        {&shorts, 5, 1, 0.0f},  {&bytes, 0, 0, 0.0f},   {&bytes, 1, 1, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DebugAudio_Sample(*c.mix, c.point, c.channel), c.want)
            << c.mix->bytesPerSample << "-byte point " << c.point << " channel " << c.channel;
}

TEST(AudioWindow, TheNewestEightBlocksAreKeptAsCopies) {
    DebugAudio_TakeMixes();
    std::vector<int16_t> block(8);
    for (int16_t i = 0; i < 10; ++i) {
        block[0] = i;
        DebugAudio_KeepBlock(block.data(), 4, 2, 2);
    }
    block[0] = 99;  // the device reuses its block
    std::vector<DebugAudioMix> taken = DebugAudio_TakeMixes();
    ASSERT_EQ(taken.size(), 8u);
    EXPECT_EQ(DebugAudio_Sample(taken.front(), 0, 0), 2 / 32768.0f);
    EXPECT_EQ(DebugAudio_Sample(taken.back(), 0, 0), 9 / 32768.0f);
    EXPECT_EQ(taken.back().totalSamples, 8);
    EXPECT_TRUE(DebugAudio_TakeMixes().empty());
    DebugAudio_KeepBlock(nullptr, 4, 2, 2);
    DebugAudio_KeepBlock(block.data(), 0, 2, 2);
    DebugAudio_KeepBlock(block.data(), 4, 0, 2);
    EXPECT_TRUE(DebugAudio_TakeMixes().empty());
}

TEST(AudioWindow, DrawingPlotsTheTakenBlocksAndWidensTheRangeSeen) {
    OverlayTestIO();
    DebugAudio_TakeMixes();
    QXAudioWindow window;
    window.open = true;
    const std::vector<float> samples = {0.1f, -0.3f, 0.6f, 0.2f, -0.9f, 0.4f};
    DebugAudio_KeepBlock(samples.data(), 3, 2, 4);
    const std::vector<uint8_t> eightBit = {1, 2, 3, 4};
    DebugAudio_KeepBlock(eightBit.data(), 2, 2, 1);
    ImGui::NewFrame();
    window.BeginWindow();
    window.Draw();
    ImGui::Render();
    DebugAudio_InstallTap(false);
    ASSERT_EQ(window.mixes.size(), 2u);
    EXPECT_EQ(window.minimumSeen, -0.9f);
    EXPECT_EQ(window.maximumSeen, 0.6f);
    // A frame with no new block keeps showing the last ones.
    ImGui::NewFrame();
    window.BeginWindow();
    window.Draw();
    ImGui::Render();
    EXPECT_EQ(window.mixes.size(), 2u);
}
