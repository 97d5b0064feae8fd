// The game file's audio chunks as the engine receives them: sounds in index
// order with their placeholders, stream paths, groups in their positions,
// and damaged chunks refused before any pointer into them is handed over.
#include <gtest/gtest.h>

#include <string>

#include "Files/Option/Options.h"
#include "Files/Sound/Audio_Interface.h"
#include "ZZAL/src/Audio_Assets.h"
#include "ZZAL/src/Audio_Groups.h"
#include "ZZAL/src/Audio_Main.h"
#include "tests/support/LoadedGameTest.h"

namespace {

class AudioChunksTest : public LoadedGameTest {
protected:
    AudioChunksTest() : LoadedGameTest({}) {}
    void SetUp() override {
        g_AudioDisabled = false;
        ZZAL_Shutdown();
    }
    void TearDown() override {
        LoadedGameTest::TearDown();
        ZZAL_Shutdown();
        g_AudioDisabled = false;
    }

    static std::string PathOf(int32_t index) {
        const char* path = nullptr;
        if (ZZAL_AudioGetFilePath(index, &path) != 0 || path == nullptr) return "(none)";
        return path;
    }
    static std::string GroupName(int32_t group) {
        const char* name = nullptr;
        ZZAL_GroupGetName(group, &name);
        return name != nullptr ? name : "(none)";
    }
};

TEST_F(AudioChunksTest, AMissingRecordIsUnusedAndLaterSoundsKeepTheirIndex) {
    ASSERT_TRUE(Load("[sound snd_a]\nkind = wav\n[sound none]\n[sound snd_c]\nkind = wav\ngain = 0.5\n"));
    EXPECT_EQ(Audio_GetName(0), "snd_a");
    EXPECT_EQ(Audio_GetName(1), "unused");
    EXPECT_EQ(Audio_GetName(2), "snd_c");
    EXPECT_EQ(Audio_FindAssetByName("snd_c"), 2);
    EXPECT_EQ(Audio_GetSoundGroup(1), -1);
    EXPECT_EQ(Audio_GetSoundGroup(2), 0);
}

// Only a streamed sound (kind 100) gets a path, mapped into the bundle.
TEST_F(AudioChunksTest, OnlyAStreamedSoundGetsItsBundlePath) {
    ASSERT_TRUE(Load("[sound snd_theme]\nkind = streamed\nfile = \"Music/My Theme.ogg\"\n"));
    EXPECT_EQ(PathOf(0), "assets/music/my_theme.ogg");
    ZZAL_Shutdown();
    // Kind 101 with a file name in its record.
    ASSERT_TRUE(Load(R"([chunk SOND]
u32 1
offset wav
label wav
string "snd_wav"
u32 101 0
string "named.wav"
u32 0
f32 1
u32 0 0 0
f32 1
)"));
    EXPECT_EQ(Audio_GetName(0), "snd_wav");
    EXPECT_EQ(PathOf(0), "(none)");
}

// A streamed name that could leave the bundle gets no path at all.
TEST_F(AudioChunksTest, AStreamedNameThatLeavesTheBundleGetsNoPath) {
    const char* names[] = {"../secret.ogg", "music/../../x.ogg", "/etc/passwd", "music//a.ogg", "music/", ""};
    for (const char* name : names) {
        ZZAL_Shutdown();
        ASSERT_TRUE(Load(std::string("[sound s]\nkind = streamed\nfile = \"") + name + "\"\n")) << name;
        EXPECT_EQ(PathOf(0), "(none)") << name;
    }
    ZZAL_Shutdown();
    ASSERT_TRUE(Load("[sound s]\nkind = streamed\nfile = \"" + std::string(1100, 'a') + "\"\n"));
    EXPECT_EQ(PathOf(0), "(none)");
}

// A group record without a name still takes its place, so sounds find their
// group by the id they were built with.
TEST_F(AudioChunksTest, AGroupWithoutARecordKeepsItsPosition) {
    ASSERT_TRUE(Load("[audio_group audiogroup_default]\n[audio_group none]\n[audio_group sfx]\n"
                     "[sound snd_bump]\nkind = wav\ngroup = sfx\n"));
    int32_t count = 0;
    ZZAL_GroupGetCount(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GroupName(1), "");
    EXPECT_EQ(GroupName(2), "sfx");
    EXPECT_EQ(Audio_GetSoundGroup(0), 2);
    EXPECT_EQ(Audio_GroupGetAssets(2), std::vector<int32_t>{0});
}

TEST_F(AudioChunksTest, WithAudioOffNothingIsRegistered) {
    g_AudioDisabled = true;
    ASSERT_TRUE(Load("[audio_group audiogroup_default]\n[sound snd_a]\nkind = wav\n"));
    g_AudioDisabled = false;
    EXPECT_EQ(Audio_FindAssetByName("snd_a"), -1);
    int32_t count = -1;
    ZZAL_GroupGetCount(&count);
    EXPECT_EQ(count, 0);
}

// Records, names and data blocks must lie inside the file: the load fails
// with the damage named, and nothing past the file is read.
TEST_F(AudioChunksTest, DamagedChunksFailTheLoad) {
    struct Case {
        const char* what;
        const char* source;
        const char* damage;
    };
    const Case cases[] = {
        {"list longer than the chunk", "[chunk SOND exact]\nu32 1000\n", "SOND chunk of 4 bytes cannot hold its list"},
        {"record past the file", "[chunk SOND]\nu32 1\nu32 0x7ffffff0\n",
         "sound 0: record at offset 2147483632 lies outside the file"},
        {"record cut off by the file's end", "[chunk SOND last exact]\nu32 1\noffset r\nlabel r\nu32 0 101\n",
         nullptr},
        {"name outside the file", "[chunk SOND]\nu32 1\noffset r\nlabel r\nu32 0xfffffff0 101 0 0 0 0 0 0 0 0\n",
         "sound 0: name reference 4294967280 lies outside the file"},
        {"group record outside", "[chunk AGRP]\nu32 1\nu32 0x7ffffff0\n",
         "audio group 0: record at offset 2147483632 lies outside the file"},
        {"block offset past the file", "[chunk AUDO]\nu32 1\nu32 0x7ffffff0\n",
         "AUDO chunk: data block 0 lies outside the file"},
        {"block of 4 GB", "[chunk AUDO]\nu32 2\noffset b0\noffset b1\nlabel b0\nu32 0\nlabel b1\nu32 0xffffffff\n",
         "AUDO chunk: data block 1 lies outside the file"},
        {"AUDO list longer than the file", "[chunk AUDO]\nu32 0x10000000\n", "AUDO chunk: data block 268435456 lies outside the file"},
    };
    for (const Case& c : cases) {
        ZZAL_Shutdown();
        EXPECT_FALSE(Load(c.source)) << c.what;
        if (c.damage != nullptr)
            EXPECT_NE(output.find(std::string("Damaged game file: ") + c.damage + "\n"), std::string::npos)
                << c.what << ": " << output;
        else
            EXPECT_NE(output.find("Damaged game file: "), std::string::npos) << c.what << ": " << output;
    }
}

}  // namespace
