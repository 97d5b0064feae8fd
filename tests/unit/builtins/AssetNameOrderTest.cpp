// A name that several assets carry is found in the fixed order of kinds
// (object, sprite, sound, tileset, ...), sounds taking their place among the
// runner's own tables; with audio off no sound is found at all.
#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Function/AssetLookup.h"
#include "Files/Option/Options.h"
#include "Files/Sound/Sound.h"
#include "tests/support/LoadedGameTest.h"

namespace {

class AssetNameOrderTest : public LoadedGameTest {
protected:
    AssetNameOrderTest() : LoadedGameTest({.objects = true}) {}
    void SetUp() override {
        g_AudioDisabled = false;
        Audio_Shutdown();
    }
    void TearDown() override {
        LoadedGameTest::TearDown();
        Audio_Shutdown();
        g_AudioDisabled = false;
    }
};

// Sounds 0 "shared_st", 1 "shared_ss", 2 "only_snd", 3 "twice", 4 "twice".
const char* const kSharedNamesGame = R"(
[sound shared_st]
kind = wav
[sound shared_ss]
kind = wav
[sound only_snd]
kind = wav
[sound twice]
kind = wav
[sound twice]
kind = wav
[texture]
external = 8 8
[sprite shared_os]
frame = 0 0 0 8 8
[sprite shared_ss]
frame = 0 0 0 8 8
[background shared_st]
[background only_bg]
[object shared_os]
)";

struct NameCase {
    const char* name;
    int32_t kind;  // -1: not found
    int32_t index;
};

struct Found {
    int32_t kind = -1;
    int32_t index = -1;
};

Found Lookup(const char* name) {
    Found found;
    int kind = -1;
    found.index = Asset_GetIndex(name, &kind);
    if (found.index >= 0) found.kind = kind;
    return found;
}

}  // namespace

TEST_F(AssetNameOrderTest, ASharedNameGoesToTheKindSearchedFirst) {
    const NameCase cases[] = {
        {"shared_os", ASSET_OBJECT, 0},  // object before sprite
        {"shared_ss", ASSET_SPRITE, 1},  // sprite before sound
        {"shared_st", ASSET_SOUND, 0},   // sound before tileset
        {"only_snd", ASSET_SOUND, 2},
        {"twice", ASSET_SOUND, 3},  // the first sound of the name
        {"only_bg", ASSET_TILESET, 1},
        {"no_such", -1, -1},
    };
    ASSERT_TRUE(Load(kSharedNamesGame)) << output;
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Found found = Lookup(c.name);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.index, c.index);
    }
}

TEST_F(AssetNameOrderTest, WithAudioOffTheNameOfASoundFindsTheNextKind) {
    g_AudioDisabled = true;
    ASSERT_TRUE(Load(kSharedNamesGame)) << output;
    const NameCase cases[] = {
        {"shared_st", ASSET_TILESET, 0},
        {"shared_ss", ASSET_SPRITE, 1},
        {"only_snd", -1, -1},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Found found = Lookup(c.name);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.index, c.index);
    }
}

// The names are indexed by the first lookup; the sounds of a game loaded
// after the audio layer shut down are the ones found, not the earlier ones.
TEST_F(AssetNameOrderTest, SoundsOfTheNextGameReplaceTheEarlierOnes) {
    ASSERT_TRUE(Load(kSharedNamesGame)) << output;
    EXPECT_EQ(Lookup("only_snd").kind, ASSET_SOUND);
    Audio_Shutdown();
    EXPECT_EQ(Lookup("only_snd").kind, -1);
    EXPECT_EQ(Lookup("shared_st").kind, ASSET_TILESET);
    ASSERT_TRUE(Load("[sound other_snd]\nkind = wav\n[sound only_snd]\nkind = wav\n")) << output;
    const Found found = Lookup("only_snd");
    EXPECT_EQ(found.kind, ASSET_SOUND);
    EXPECT_EQ(found.index, 1);
}
