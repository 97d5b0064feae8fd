// Mixing sources into device blocks and moving them on afterwards.
#include "tests/unit/audio/AudioTestEngine.h"
#include "ZZAL/src/ZZALHost.h"
#include "ZZAL/src/ZZALMix.h"
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A source heard at full gain on both channels.
uint32_t PlainSource(AudioTestEngine& engine, uint32_t buffer) {
    uint32_t source = engine.Source();
    zzalSourcei(source, ZZAL_NON_SPATIAL, 1);
    zzalSourcei(source, ZZAL_BUFFER, static_cast<int32_t>(buffer));
    return source;
}

float Left(const std::vector<float>& block, int frame) { return block[frame * 2]; }

// At equal rates each output frame takes one source frame, so no interpolation blurs the result.
// Dividing a 16-bit sample by 32768 is exact in a float, which is why exact equality can be asked
// for.
TEST(BlockMixing, SameRateReproducesTheSamples) {
    AudioTestEngine engine;
    std::vector<int16_t> pcm;
    for (int i = 0; i < 16; ++i) pcm.push_back(static_cast<int16_t>(i * 1000 - 7000));
    uint32_t source = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 32, 48000));
    engine.Play(source);
    std::vector<float> block = engine.Render(8);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(block[f * 2], pcm[f] / 32768.0f) << f;
        EXPECT_EQ(block[f * 2 + 1], pcm[f] / 32768.0f) << f;
    }
    EXPECT_EQ(zzalFindSource(&engine.Context(), source)->offset, 8u);
}

TEST(BlockMixing, HalfRateGivesTheMeanOfNeighbours) {
    AudioTestEngine engine;
    std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f};
    uint32_t source = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, samples.data(), 32, 24000));
    engine.Play(source);
    std::vector<float> block = engine.Render(8);
    // 24000 / 48000 moves the source half a frame per output frame. Even frames hit a sample and
    // odd ones lie midway: frame 1 is (0 + 0.5) / 2 = 0.25, and frame 5 is (-0.5 + 0.25) / 2 =
    // -0.125.
    const float kExpected[] = {0.0f, 0.25f, 0.5f, 0.0f, -0.5f, -0.125f, 0.25f, 0.625f};
    for (int f = 0; f < 8; ++f) EXPECT_FLOAT_EQ(Left(block, f), kExpected[f]) << f;
}

TEST(BlockMixing, InterpolationCrossesLoopEndsAndQueueSeams) {
    AudioTestEngine engine;
    std::vector<float> loop = {0.1f, 0.2f, 0.3f, 0.4f};
    uint32_t looping = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, loop.data(), 16, 24000));
    zzalSourcei(looping, ZZAL_LOOPING, 1);
    engine.Play(looping);
    // Ten output frames cover five source frames of a loop of four. Frame 7 stands at position
    // 3.5, between 0.4 and the loop start 0.1, which gives 0.25; frame 8 is the loop start itself.
    std::vector<float> block = engine.Render(10);
    // At the loop end the partner is the loop start.
    const float kLooped[] = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.25f, 0.1f, 0.15f};
    for (int f = 0; f < 10; ++f) EXPECT_FLOAT_EQ(Left(block, f), kLooped[f]) << f;
    // A source left looping would be added to the queue's samples in the next block.
    zzalSourceStop(looping);

    std::vector<float> first = {0.1f, 0.2f}, second = {0.3f, 0.4f};
    uint32_t names[] = {engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, first.data(), 8, 24000),
                        engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, second.data(), 8, 24000)};
    uint32_t queue = engine.Source();
    zzalSourcei(queue, ZZAL_NON_SPATIAL, 1);
    zzalSourceQueueBuffers(queue, 2, names);
    engine.Play(queue);
    // The two buffers hold four source frames, or eight output frames at half a step each. Frame 3
    // stands at 1.5, across the seam: (0.2 + 0.3) / 2 = 0.25. Frame 7 stands at 3.5 and its step
    // reaches 4, the end of the data, so it is already silent.
    block = engine.Render(10);
    // Across the seam the partner is the next buffer's first frame; after the
    // last frame there is none, and the frame whose advance ends the data is
    // not mixed.
    const float kQueued[] = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.0f, 0.0f, 0.0f};
    for (int f = 0; f < 10; ++f) EXPECT_FLOAT_EQ(Left(block, f), kQueued[f]) << f;
    EXPECT_EQ(zzalFindSource(&engine.Context(), queue)->state, ZZAL_STOPPED);
}

TEST(BlockMixing, APlayStartsWhereItsTickFellInTheBlock) {
    AudioTestEngine engine;
    std::vector<float> ones(4800, 1.0f);
    uint32_t source = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, ones.data(), 4800 * 4, 48000));
    engine.Render(800);  // the last block ends now
    // The play is stamped 5 ms after the end of the last block. At 48 kHz that is 0.005 x 48000 =
    // 240 frames, so the next block has silence in frames 0 to 239 and the sound from frame 240.
    zzalSetTickTime(AudioTestEngine::Now() + 5000000);
    engine.Play(source);
    AudioTestEngine::SetNow(AudioTestEngine::Now() + 16666666);
    std::vector<float> block = engine.Render(800);
    EXPECT_EQ(Left(block, 239), 0.0f);
    EXPECT_EQ(Left(block, 240), 1.0f);
    EXPECT_EQ(Left(block, 799), 1.0f);
    // Only the part of the block that was heard counts: 800 - 240 = 560 frames. The block after it
    // adds its full 800 and ends at 1360.
    EXPECT_EQ(zzalFindSource(&engine.Context(), source)->offset, 560u);
    block = engine.Render(800);  // from now on whole blocks
    EXPECT_EQ(Left(block, 0), 1.0f);
    EXPECT_EQ(zzalFindSource(&engine.Context(), source)->offset, 1360u);
}

TEST(BlockMixing, LoopsQueuesAndEnds) {
    AudioTestEngine engine;
    std::vector<int16_t> pcm(100, 1000);
    uint32_t looped = engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 200, 48000);
    ZZALBuffer* record = zzalFindBuffer(&engine.Context(), looped);
    // Loop points are in frames and are written straight into the buffer's record, inside its 100
    // frames, so the wrap must use them and not the buffer's ends.
    record->loopStart = 20;
    record->loopEnd = 80;
    uint32_t looping = PlainSource(engine, looped);
    zzalSourcei(looping, ZZAL_LOOPING, 1);
    zzalSourcef(looping, ZZAL_SAMPLE_OFFSET, 79);
    engine.Play(looping);
    // From 79, the first step reaches the loop end 80 and wraps to 20, and the other two lead to
    // 22.
    zzalAdvanceSources(&engine.Device(), 3);
    EXPECT_EQ(zzalFindSource(&engine.Context(), looping)->offset, 22u);
    // Stopped so that only the queue plays in the renders below.
    zzalSourceStop(looping);

    // Static, so the captureless handler can reach it; it would survive a repeated run of the
    // test, hence the clear.
    static std::vector<uint32_t> stopped;
    stopped.clear();
    zzalSetStoppedSourcesHandler([](const uint32_t* names, int32_t count) { stopped.assign(names, names + count); });
    uint32_t first = engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 200, 48000);
    uint32_t second = engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 200, 48000);
    uint32_t queue = engine.Source();
    uint32_t both[] = {first, second};
    zzalSourceQueueBuffers(queue, 2, both);
    engine.Play(queue);
    ZZALSource* record2 = zzalFindSource(&engine.Context(), queue);
    // The first buffer's 100 frames are used up and the other 20 come from the second, so one
    // buffer counts as processed and the offset is relative to the second.
    engine.Render(120);
    EXPECT_EQ(record2->processed, 1);
    EXPECT_EQ(record2->currentBuffer, zzalFindBuffer(&engine.Context(), second));
    EXPECT_EQ(record2->offset, 20u);
    EXPECT_TRUE(stopped.empty());
    // Only 80 frames are left for these 120. The source runs out, drops its current buffer and is
    // reported to the handler by name.
    engine.Render(120);
    EXPECT_EQ(record2->processed, 2);
    EXPECT_EQ(record2->state, ZZAL_STOPPED);
    EXPECT_EQ(record2->currentBuffer, nullptr);
    EXPECT_EQ(stopped, std::vector<uint32_t>{queue});
    // The handler is global and would stay in place for later tests.
    zzalSetStoppedSourcesHandler(nullptr);
}

TEST(BlockMixing, SixteenBitOutputIsClampedAndTruncated) {
    AudioTestEngine engine(ZZAL_FORMAT_STEREO16);
    std::vector<float> samples = {1.5f, -1.5f, 0.99999f, -0.000040f, 0.5f, 0.0f, 0.0f, 0.0f};
    uint32_t source = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, samples.data(), 32, 48000));
    engine.Play(source);
    std::vector<int16_t> out(8 * 2, 0);
    zzalMixDevice(&engine.Device(), out.data(), 5);
    // 1.5 and -1.5 are held at the ends of the 16-bit range. 0.99999 x 32768 is about 32767.67 and
    // becomes 32767; -0.00004 x 32768 is about -1.31 and becomes -1, so the fraction is cut
    // towards zero and not downwards.
    const int16_t kExpected[] = {32767, -32768, 32767, -1, 16384};
    for (int f = 0; f < 5; ++f) EXPECT_EQ(out[f * 2], kExpected[f]) << f;
}

// Whatever the sums come to, the device gets numbers: a sum past the float
// range is the loudest sample of the format, NaN is silence, and finite
// sums are left alone. Frames: 3e38 twice, -3e38 twice (the last of them
// interpolates towards a NaN, 0 x NaN), NaN twice, 0.25; at gain 10.
TEST(BlockMixing, NoSampleThatIsNotFiniteReachesTheDevice) {
    struct Case {
        int32_t format;
        float expected[7];  // the float, or the 16-bit integer
    };
    // 3e38 x 10 is past the largest float, about 3.4e38, and becomes infinite. 0.25 x 10 = 2.5 is
    // finite, so the float device gets it unchanged, while the 16-bit one holds it at 32767.
    const Case kCases[] = {
        {ZZAL_FORMAT_STEREO_FLOAT32, {1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 2.5f}},
        {ZZAL_FORMAT_STEREO16, {32767, 32767, -32768, 0, 0, 0, 32767}},
    };
    std::vector<float> samples = {3e38f, 3e38f, -3e38f, -3e38f, NAN, NAN, 0.25f, 0.25f};
    for (const Case& c : kCases) {
        AudioTestEngine engine(c.format);
        uint32_t source = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, samples.data(), 32, 48000));
        zzalSourcef(source, ZZAL_GAIN, 10.0f);
        engine.Play(source);
        // Both buffers are filled with -7, a value no case expects, so a frame the mix failed to
        // write cannot pass.
        std::vector<float> floats(7 * 2, -7.0f);
        std::vector<int16_t> pcm(7 * 2, -7);
        bool isFloat = c.format == ZZAL_FORMAT_STEREO_FLOAT32;
        zzalMixDevice(&engine.Device(), isFloat ? static_cast<void*>(floats.data()) : pcm.data(), 7);
        for (int f = 0; f < 7; ++f) {
            for (int channel = 0; channel < 2; ++channel) {
                float got = isFloat ? floats[f * 2 + channel] : pcm[f * 2 + channel];
                EXPECT_EQ(got, c.expected[f]) << "format " << c.format << " frame " << f;
            }
        }
    }
}

TEST(BlockMixing, GainsRampFromTheLastBlockAndStereoKeepsItsSides) {
    AudioTestEngine engine;
    std::vector<float> stereo(2 * 2000);
    for (size_t i = 0; i < stereo.size(); i += 2) {
        stereo[i] = 0.5f;
        stereo[i + 1] = -0.25f;
    }
    uint32_t source =
        PlainSource(engine, engine.Buffer(ZZAL_FORMAT_STEREO_FLOAT32, stereo.data(), 2000 * 8, 48000));
    engine.Play(source);
    std::vector<float> block = engine.Render(100);
    EXPECT_FLOAT_EQ(block[0], 0.5f);
    EXPECT_FLOAT_EQ(block[1], -0.25f);
    zzalSourcef(source, ZZAL_GAIN, 0.0f);
    block = engine.Render(100);
    // The gain falls in a straight line from the last block's 1 to the new 0 across the 100
    // frames: frame 25 has 0.5 x 0.75 = 0.375, and frame 75 has 0.125. A jump to 0 at the start of
    // the block would fail here.
    for (int f = 0; f < 100; f += 25) EXPECT_NEAR(block[f * 2], 0.5f * (1.0f - f / 100.0f), 1e-5) << f;
    float applied = -1;
    // Read after the ramp has finished, the gain is the target itself and not the value of the
    // last ramped frame.
    zzalGetSourcef(source, ZZAL_GAIN, &applied);
    EXPECT_EQ(applied, 0.0f);
    block = engine.Render(100);  // below the audible floor: skipped
    for (float s : block) EXPECT_EQ(s, 0.0f);
}

// The log callback is a plain function without a user pointer, so its lines collect in a global.
// Each is prefixed with its level, as in "2:text", and vsnprintf cuts the text at 511 characters.
std::string g_mixLog;
void CaptureMixLog(int32_t level, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_mixLog += std::to_string(level) + ":" + line;
}

TEST(BlockMixing, WithoutAResamplerTheSourceIsSilentButMovesOn) {
    AudioTestEngine engine;
    const ZZAL_LogFunction capture = CaptureMixLog;
    ZZAL_SetLoggingFunction(&capture);
    g_mixLog.clear();
    std::vector<double> samples(100, 0.5);
    uint32_t source = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO_DOUBLE, samples.data(), 800, 48000));
    engine.Play(source);
    std::vector<float> block = engine.Render(10);
    for (float s : block) EXPECT_EQ(s, 0.0f);
    // Comparing the whole log shows that the block gave a single line, not one per frame.
    EXPECT_EQ(g_mixLog, "2:no mixing function for 1 source channels 8 source bytes\n");
    EXPECT_EQ(zzalFindSource(&engine.Context(), source)->offset, 10u);
    // Removes the callback, so later tests do not write into this log.
    ZZAL_SetLoggingFunction(nullptr);
}

TEST(BlockMixing, NoContextLeavesTheBlockAsItWas) {
    AudioTestEngine engine;
    zzalcMakeContextCurrent(nullptr);
    // A fill other than silence shows that the block is left untouched, not cleared.
    std::vector<float> out(16, 0.75f);
    zzalMixDevice(&engine.Device(), out.data(), 8);
    for (float s : out) EXPECT_EQ(s, 0.75f);
    zzalAdvanceSources(&engine.Device(), 8);
    // The engine's destructor then starts from the state its constructor left.
    zzalcMakeContextCurrent(&engine.Context());
}

TEST(BlockMixing, ResyncAdvancesByTheTimeThatPassed) {
    AudioTestEngine engine;
    std::vector<float> ones(48000, 1.0f);
    uint32_t source = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO_FLOAT32, ones.data(), 48000 * 4, 48000));
    engine.Play(source);
    engine.Render(800);  // the pacing clock starts at this block's end
    AudioTestEngine::SetNow(AudioTestEngine::Now() + 50000000);  // 50 ms (2400 frames) without a device
    engine.Device().resync = true;
    zzalDeviceResync(&engine.Device(), 800);
    EXPECT_FALSE(engine.Device().resync.load());
    // 50 ms at 48 kHz are 2400 frames. The 800 frames of the block passed to the call are held
    // back, since mixing that block will advance the sources by them, so the resync moves the
    // source by 1600.
    EXPECT_EQ(zzalFindSource(&engine.Context(), source)->offset, 800u + 1600u);
    zzalDeviceResync(&engine.Device(), 800);  // nothing asked: nothing moves
    EXPECT_EQ(zzalFindSource(&engine.Context(), source)->offset, 2400u);
}

}  // namespace

namespace {

// A device thread may hand a mixed block to its output before it moves the
// sources on. A sound started, or moved, in between was not in that block:
// it keeps its place and is heard from there in the next block.
TEST(BlockMixing, ASourceStartedAfterTheMixKeepsItsPlaceThroughTheAdvance) {
    AudioTestEngine engine;
    std::vector<int16_t> pcm;
    for (int i = 0; i < 32; ++i) pcm.push_back(static_cast<int16_t>(i * 500 + 100));
    uint32_t started = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 64, 48000));
    uint32_t moved = PlainSource(engine, engine.Buffer(ZZAL_FORMAT_MONO16, pcm.data(), 64, 48000));
    engine.Play(moved);
    engine.Render(8);
    ASSERT_EQ(zzalFindSource(&engine.Context(), moved)->offset, 8u);

    // This splits what Render does in one go, to act between the mix and the advance. The mix
    // takes in only the moved source, at offset 8; the other starts and the first jumps to 20
    // before the advance, which must then leave both at 0 and 20 instead of adding 8.
    std::vector<float> block(16, 0.0f);
    zzalMixDevice(&engine.Device(), block.data(), 8);
    engine.Play(started);
    zzalSourcef(moved, ZZAL_SAMPLE_OFFSET, 20);
    zzalAdvanceSources(&engine.Device(), 8);
    EXPECT_EQ(zzalFindSource(&engine.Context(), started)->offset, 0u);
    EXPECT_EQ(zzalFindSource(&engine.Context(), moved)->offset, 20u);

    // Without a mix before it, an advance moves every playing source.
    zzalAdvanceSources(&engine.Device(), 4);
    EXPECT_EQ(zzalFindSource(&engine.Context(), started)->offset, 4u);
    EXPECT_EQ(zzalFindSource(&engine.Context(), moved)->offset, 24u);
}

}  // namespace
