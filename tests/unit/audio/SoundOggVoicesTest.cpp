// Voices of Ogg sounds through the engine's entry points: sounds kept
// compressed play on the decoder threads and end with their event, voices
// outside the decoder pool are refused, immediate stops wait for the
// channel, and group loads decode sounds marked for it on the load thread.
#include "tests/unit/audio/EngineLogRecorder.h"
#include "tests/unit/audio/OggFixtures.h"
#include "tests/unit/audio/SoundTestEngine.h"
#include "ZZAL/src/AudioAsset.h"
#include "ZZAL/src/AudioGroup.h"
#include "ZZAL/src/AudioNoise.h"
#include "ZZAL/src/AudioThread.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "ZZAL/src/Audio_VoiceControls.h"
#include "ZZAL/src/Audio_Voices.h"
#include "ZZAL/src/ZZALCore.h"
#include <gtest/gtest.h>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace sound_ogg_voices_test {

// A data block as the runner attaches it: the length, then the file.
std::vector<uint8_t> BlockOf(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> block(4 + file.size());
    uint32_t length = static_cast<uint32_t>(file.size());
    std::memcpy(block.data(), &length, 4);
    std::memcpy(block.data() + 4, file.data(), file.size());
    return block;
}

class SoundOggVoices : public ::testing::Test {
protected:
    OggFixtures fixtures;
    SoundTestEngine engine;
    std::vector<uint8_t> block = BlockOf(
        OggFixtures::Read(fixtures.Encode("short", "-r 44100 -c 2", "synth 0.2 sine 440 sine 660 gain -3")));

    // A game sound of group 0 kept compressed (kind 102), prepared, on the
    // block given (which must outlive it) or the short one.
    int32_t CompressedSound(const char* name, const std::vector<uint8_t>* data = nullptr) {
        if (!g_AudioGroups.Find(0)) {
            int32_t group = -1;
            ZZAL_GroupCreate("audiogroup_default", &group);
        }
        int32_t index = RegisterSound(name, 102, 0, static_cast<int32_t>(g_AudioAssets.sounds.size()), 0.2f);
        AudioAsset* asset = Audio_FindAsset(index);
        ZZAL_AudioAttachData(0, asset->groupDataIndex, (data ? *data : block).data());
        asset->Prepare();
        return index;
    }

    // Frames (with the decoder threads running meanwhile) until an event.
    std::vector<std::string> FramesUntilEvent() {
        std::vector<std::string> events;
        for (int i = 0; i < 3000 && events.empty(); ++i) {
            AudioThread_Sleep(1);
            engine.Frame();
            events = engine.PopEvents();
        }
        return events;
    }
};

TEST_F(SoundOggVoices, ACompressedSoundPlaysOnTheDecoderAndEndsWithItsEvent) {
    int32_t sound = CompressedSound("compressed");
    int32_t type = -1;
    ZZAL_AudioGetType(sound, &type);
    EXPECT_EQ(type, 0) << "kept compressed, not streamed";
    int32_t id = Play(PlainRequest(sound));
    ASSERT_NE(id, -1);
    EXPECT_TRUE(g_AudioVoices[0]->onOggManager);
    bool playing = false;
    ZZAL_AudioIsPlaying(id, &playing);
    EXPECT_TRUE(playing);
    bool heard = false;
    std::vector<std::string> events;
    for (int i = 0; i < 3000 && events.empty(); ++i) {
        AudioThread_Sleep(1);
        engine.Frame();
        for (float sample : engine.LastBlock()) heard = heard || sample != 0.0f;
        events = engine.PopEvents();
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(events, std::vector<std::string>{std::to_string(id) + " " + std::to_string(sound) + " 0"});
    for (int i = 0; i < 3000 && g_AudioVoices[0]->active; ++i) {
        AudioThread_Sleep(1);
        engine.Frame();
    }
    EXPECT_FALSE(g_AudioVoices[0]->active) << "the Ogg manager frees the voice";
    EXPECT_EQ(engine.PopEvents(), std::vector<std::string>{});
}

// An immediate stop leaves the voice to the Ogg manager, which frees it
// once the channel has stopped; its event says stopped.
TEST_F(SoundOggVoices, AnImmediateStopWaitsForTheChannel) {
    int32_t sound = CompressedSound("compressed");
    int32_t id = Play(PlainRequest(sound));
    ASSERT_NE(id, -1);
    ZZAL_EngineStopAll(true);
    EXPECT_TRUE(g_AudioVoices[0]->active);
    EXPECT_TRUE(g_AudioVoices[0]->stopping);
    EXPECT_EQ(FramesUntilEvent(), std::vector<std::string>{std::to_string(id) + " " + std::to_string(sound) + " 1"});
    for (int i = 0; i < 3000 && g_AudioVoices[0]->active; ++i) {
        AudioThread_Sleep(1);
        engine.Frame();
    }
    EXPECT_FALSE(g_AudioVoices[0]->active);
}

// Where the audio of an Ogg file starts: past its header pages, the pages
// whose granule position is 0.
size_t AudioPagesStart(const std::vector<uint8_t>& file) {
    size_t at = 0;
    while (at + 27 <= file.size() && std::memcmp(file.data() + at, "OggS", 4) == 0) {
        uint64_t granule = 0;
        std::memcpy(&granule, file.data() + at + 6, 8);
        if (granule != 0) return at;
        size_t segments = file[at + 26];
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < file.size(); ++i) size += file[at + 27 + i];
        at += size;
    }
    return at;
}

// A file that cannot be decoded ends its voice like any other: the script
// that waits for the sound's end gets its event, and the voice is free.
TEST_F(SoundOggVoices, AnUndecodableFileEndsItsVoiceWithItsEvent) {
    std::vector<uint8_t> file = OggFixtures::Read(fixtures.Encode("whole", "-r 44100 -c 2", "synth 0.5 sine 440"));
    size_t audio = AudioPagesStart(file);
    ASSERT_GT(audio, 0u);
    ASSERT_LT(audio, file.size());
    std::vector<uint8_t> damaged = file;
    for (size_t i = audio + 64; i < damaged.size(); i += 7) damaged[i] ^= 0x5A;  // every audio page fails its CRC
    std::string notOgg(600, 'x');
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case kCases[] = {
        {"not an Ogg stream", std::vector<uint8_t>(notOgg.begin(), notOgg.end())},
        {"the header pages alone", std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(audio))},
        {"damaged audio pages", damaged},
    };
    std::vector<std::vector<uint8_t>> blocks;
    for (const Case& c : kCases) blocks.push_back(BlockOf(c.file));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        int32_t sound = CompressedSound(kCases[i].name, &blocks[i]);
        int32_t id = Play(PlainRequest(sound));
        ASSERT_NE(id, -1) << kCases[i].name;
        EXPECT_EQ(FramesUntilEvent(), std::vector<std::string>{std::to_string(id) + " " + std::to_string(sound) + " 0"})
            << kCases[i].name;
        EXPECT_FALSE(g_AudioVoices[0]->active) << kCases[i].name;
        EXPECT_EQ(engine.PopEvents(), std::vector<std::string>{}) << kCases[i].name << ": one event";
    }
    int32_t good = CompressedSound("good");
    int32_t id = Play(PlainRequest(good));
    EXPECT_EQ(FramesUntilEvent(), std::vector<std::string>{std::to_string(id) + " " + std::to_string(good) + " 0"})
        << "the freed voice plays a good file to its end";
}

// Requests of 3 and 7 voices give 6 and 10 sources, which leave the last
// two outside the decoder pool (a multiple of 4): an Ogg play landing there
// is refused instead of never ending.
TEST_F(SoundOggVoices, OggPlaysOutsideTheDecoderPoolAreRefused) {
    std::vector<uint8_t> wav = WavBlock(48000);
    int32_t plain = ReadySound("plain", wav, 1.0f);
    int32_t sound = CompressedSound("compressed");
    struct Case {
        int32_t requested, pool;
    };
    for (const Case& c : {Case{3, 4}, Case{7, 8}}) {
        ASSERT_EQ(ZZAL_EngineSetNumVoices(c.requested), 0);
        for (int i = 0; i < c.pool; ++i) ASSERT_NE(Play(PlainRequest(plain)), -1);
        EngineLogRecorder log;
        EXPECT_EQ(Play(PlainRequest(sound)), -1) << c.requested;
        std::string line = "outside the " + std::to_string(c.pool) + " decoder channels";
        EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
        EXPECT_EQ(log.Lines().at(0).level, 2);
        EXPECT_FALSE(g_AudioVoices[static_cast<size_t>(c.pool)]->active);
        EXPECT_NE(Play(PlainRequest(plain)), -1) << "the refused voice is free for plain sounds";
    }
}

// Sounds marked to be decompressed on load are decoded by the group's load
// thread into plain buffers, as many frames as oggdec gives.
TEST_F(SoundOggVoices, GroupLoadsDecodeSoundsMarkedForIt) {
    std::string path = fixtures.Encode("decoded", "-r 22050 -c 1", "synth 0.5 sine 300");
    std::vector<uint8_t> data = BlockOf(OggFixtures::Read(path));
    int32_t group = -1;
    ZZAL_GroupCreate("audiogroup_default", &group);
    ZZAL_GroupCreate("sfx", &group);
    int32_t sound = RegisterSound("decoded", 103, group, 0, 0.5f);
    ZZAL_AudioAttachData(group, 0, data.data());
    ASSERT_EQ(ZZAL_GroupLoad(group, data.data()), 0);
    for (int i = 0; i < 5000 && !g_AudioGroups.IsLoaded(group); ++i) {
        AudioThread_Sleep(1);
        engine.Frame();
    }
    int32_t loaded = -1;
    ASSERT_EQ(ZZAL_PopGroupLoadedEvent(&loaded), 0);
    EXPECT_EQ(loaded, group);
    uint32_t buffer = static_cast<uint32_t>(Audio_FindAsset(sound)->buffer);
    ASSERT_GT(Audio_FindAsset(sound)->buffer, 0);
    int32_t size = 0, channels = 0;
    zzalGetBufferi(buffer, ZZAL_SIZE, &size);
    zzalGetBufferi(buffer, ZZAL_CHANNELS, &channels);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(static_cast<size_t>(size), fixtures.Reference(path).size() * 2) << "2 bytes a mono frame";
    ASSERT_NE(Play(PlainRequest(sound)), -1);
    EXPECT_FALSE(g_AudioVoices[0]->onOggManager);
}

TEST_F(SoundOggVoices, StreamsReadTheirFormatAndPlayFromTheirFile) {
    std::string path = fixtures.Encode("stream", "-r 48000 -c 2", "synth 0.3 sine 440 sine 660");
    int32_t stream = -1;
    ASSERT_EQ(ZZAL_StreamCreate(path.c_str(), &stream), 0);
    float length = 0;
    ZZAL_AudioGetLength(stream, &length);
    EXPECT_NEAR(length, 0.3f, 0.001f);
    int32_t type = 0;
    ZZAL_AudioGetType(stream, &type);
    EXPECT_EQ(type, 1);
    int32_t id = Play(PlainRequest(stream));
    ASSERT_NE(id, -1);
    EXPECT_EQ(FramesUntilEvent(), std::vector<std::string>{std::to_string(id) + " " + std::to_string(stream) + " 0"});
    EXPECT_EQ(ZZAL_StreamDestroy(stream), 0);
    EXPECT_EQ(Play(PlainRequest(stream)), -1);
}

}  // namespace sound_ogg_voices_test
