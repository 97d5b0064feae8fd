// One stream channel driven by hand on a test engine: the loop jump and its
// markers, a start past the end, data that is not Vorbis, and the whole
// stream handed to the source without a gap or a lost tail.
#include "tests/unit/audio/AudioTestEngine.h"
#include "tests/unit/audio/OggFixtures.h"
#include "ZZAL/src/OggChannel.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ogg_channel_test {

class TestOwner : public OggChannelOwner {
public:
    TestOwner() { AudioMutex_Create(lock); }
    ~TestOwner() { AudioMutex_Destroy(lock); }
    std::string Errors() {
        std::string text;
        TakeErrors([&](const char* t) { text = t; });
        return text;
    }
};

// A compressed in-memory sound on a channel of its own source.
struct Stream {
    std::vector<uint8_t> bytes;
    OggSound asset;
    TestOwner owner;
    SOggChannel channel;

    Stream(AudioTestEngine& engine, const std::vector<uint8_t>& image) : bytes(image) {
        asset.name = "fixture";
        asset.oggImage = bytes.data();
        asset.oggImageLength = static_cast<int32_t>(bytes.size());
        channel.owner = &owner;
        channel.Init(engine.Source());
        channel.asset = &asset;
        channel.active = true;
    }
    const int16_t* Pcm(int buffer) {
        return reinterpret_cast<const int16_t*>(zzalFindBuffer(zzalcGetCurrentContext(), channel.buffers[buffer])->data);
    }
    int32_t Queued() {
        int32_t queued = 0;
        zzalGetSourcei(static_cast<uint32_t>(channel.source), ZZAL_BUFFERS_QUEUED, &queued);
        return queued;
    }
};

// A rising sweep, so that every frame position sounds different; 32 kHz
// mono puts the loop start at frame 8000 and the loop end at 16000.
TEST(OggChannel, LoopEndInsideTheStreamJumpsExactlyThereWithTwoMarkers) {
    OggFixtures files;
    std::string path = files.Encode("sweep", "-r 32000 -c 1", "synth 1 sine 200-6000 gain -6");
    std::vector<int16_t> reference = files.Reference(path);
    AudioTestEngine engine;
    Stream stream(engine, OggFixtures::Read(path));
    stream.channel.requestedLoopStart = 0.25;
    stream.channel.requestedLoopEnd = 0.5;
    stream.channel.loop = true;
    ogg_open_stream(stream.channel);

    ASSERT_EQ(stream.channel.state.load(), OGG_STREAMING_LOOPED) << stream.owner.Errors();
    EXPECT_EQ(stream.channel.loopStart.load(), 8000);
    EXPECT_EQ(stream.channel.loopEnd.load(), 16000);
    ASSERT_EQ(stream.channel.markers.size(), 2u);
    // The first buffer is frames 0 to 8191; the second reads on to the loop
    // end (7808 frames), then from the loop start.
    EXPECT_EQ(stream.channel.markers[0].size(), 1u);
    ASSERT_EQ(stream.channel.markers[1].size(), 2u);
    EXPECT_EQ(stream.channel.markers[1][0].frame, 0);
    EXPECT_EQ(stream.channel.markers[1][0].position, 8192);
    EXPECT_EQ(stream.channel.markers[1][1].frame, 7808);
    EXPECT_EQ(stream.channel.markers[1][1].position, 8000);
    const int16_t* second = stream.Pcm(1);
    EXPECT_LT(DifferenceDb(second + 7808 - 64, reference.data() + 16000 - 64, 64), -60.0) << "before the jump";
    EXPECT_LT(DifferenceDb(second + 7808, reference.data() + 8000, 384), -60.0) << "after the jump";
    EXPECT_EQ(stream.owner.Errors(), "");
}

TEST(OggChannel, StartOffsetPastTheLengthEndsAtOnce) {
    OggFixtures files;
    std::string path = files.Encode("short", "-r 44100 -c 2", "synth 0.5 sine 440 sine 660");
    AudioTestEngine engine;
    Stream stream(engine, OggFixtures::Read(path));
    stream.channel.startOffsetMs = 5000;
    ogg_open_stream(stream.channel);
    EXPECT_EQ(stream.channel.state.load(), OGG_IDLE);
    EXPECT_FALSE(stream.channel.active);
    EXPECT_EQ(stream.channel.reportedState, OGG_REPORTED_STOPPED);
    EXPECT_EQ(stream.Queued(), 0);
}

TEST(OggChannel, DataThatIsNotVorbisRecordsTheDecodersCodeAndName) {
    // The names of the codes an open can give, as the decoder documents them.
    const std::pair<int, const char*> names[] = {
        {-128, "A read from media returned an error."},
        {-132, "Bitstream/page/packet is not Vorbis data."},
        {-133, "Invalid Vorbis bitstream header."},
    };
    OggFixtures files;
    std::string ogg = files.Encode("tone", "-r 44100 -c 1", "synth 0.2 sine 440");
    std::string wav = ogg.substr(0, ogg.size() - 4) + ".wav";
    const std::vector<std::vector<uint8_t>> images = {
        std::vector<uint8_t>(4096, 0x5A),
        OggFixtures::Read(wav),
        OggFixtures::Read(files.Truncated(ogg, 120)),
    };
    AudioTestEngine engine;
    for (const std::vector<uint8_t>& image : images) {
        int code = TremorOpenCode(image);
        const char* name = nullptr;
        for (const auto& [c, text] : names)
            if (c == code) name = text;
        ASSERT_NE(name, nullptr) << "unexpected code " << code;
        Stream stream(engine, image);
        ogg_open_stream(stream.channel);
        EXPECT_EQ(stream.owner.Errors(), "ov_open_callbacks returned " + std::to_string(code) + " -> " + name + "\n");
        EXPECT_EQ(stream.channel.state.load(), OGG_IDLE);
        EXPECT_FALSE(stream.channel.active);
    }
}

// More than two channels would be queued as stereo: the play is refused.
TEST(OggChannel, ThreeChannelStreamIsRefused) {
    OggFixtures files;
    std::string path = files.Encode("three", "-r 44100 -c 3", "synth 0.2 sine 440 sine 660 sine 880");
    AudioTestEngine engine;
    Stream stream(engine, OggFixtures::Read(path));
    ogg_open_stream(stream.channel);
    EXPECT_NE(stream.owner.Errors().find("3 channels"), std::string::npos);
    EXPECT_EQ(stream.channel.state.load(), OGG_IDLE);
    EXPECT_FALSE(stream.channel.active);
    EXPECT_EQ(stream.Queued(), 0);
}

// Refilled every 16 ms as the mixer plays it, the stream stays active until
// the source has played every frame oggdec gives, and ends within two passes
// after that.
TEST(OggChannel, StreamReachesTheSourceWholeAndEndsAfterItsTail) {
    OggFixtures files;
    std::string path = files.Encode("tone", "-r 48000 -c 2", "synth 0.7 sine 440 sine 660 gain -3");
    std::vector<int16_t> reference = files.Reference(path);
    AudioTestEngine engine;
    Stream stream(engine, OggFixtures::Read(path));
    ogg_open_stream(stream.channel);
    ASSERT_EQ(stream.channel.state.load(), OGG_STREAMING) << stream.owner.Errors();

    int32_t framesPlayed = 0;
    int passes = 0;
    while (stream.channel.active && passes < 1000) {
        engine.Render(768);  // 16 ms at 48 kHz
        framesPlayed += 768;
        ogg_update_stream(stream.channel);
        ++passes;
    }
    EXPECT_FALSE(stream.channel.active);
    const int32_t frames = static_cast<int32_t>(reference.size() / 2);
    // The channel ends within a pass after the source has played every frame.
    EXPECT_GE(framesPlayed, frames);
    EXPECT_LE(framesPlayed, frames + 2 * 768);
    EXPECT_EQ(stream.owner.Errors(), "");
}

}  // namespace ogg_channel_test
