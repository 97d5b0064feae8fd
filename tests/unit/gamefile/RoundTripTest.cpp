// Builder -> loader: what every section of a source becomes in the runner.
#include "GameFileTestEnv.h"

#include "Files/Language/Language_Manager.h"
#include "Files/Option/Options.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameFileReaders.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Shader/EffectsManager.h"
#include "Files/Sprite/AssetTags.h"
#include "QuoxelCommandLine.h"

#include <cstring>

namespace {

using RoundTrip = GameFileTest;

// Gives the fields distinct values, with the guid bytes rising and those of field_4c falling, so
// that swapped, shifted or reversed fields show up in the checks.
TEST_F(RoundTrip, EveryHeaderFieldReachesTheLoaderState) {
    ASSERT_TRUE(Load(R"(
[header]
debug_disabled = 0
bytecode_version = 17
config = "Release"
last_instance_id = 123456
last_tile_id = 7654321
game_id = 42
guid = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
project_name = "RoundTrip"
window_width = 1024
window_height = 576
flags = fullscreen | resizable | 0x10000
field_48 = 0x48
field_4c = 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1
field_5c = 0x5C5C5C5C5C5C5C5C
display_name = "Round Trip"
function_mask = 0x0200000000000000
debugger_port = 6510
room_order = 3 1 2
game_speed = 30
)"));
    EXPECT_FALSE(DebuggingDisabled);
    EXPECT_EQ(17, BytecodeVersion);
    // Set for version 17; the test of older headers expects it to be false for version 13.
    EXPECT_TRUE(NewBytecodeFormat);
    EXPECT_STREQ("Release", GameConfigName);
    EXPECT_STREQ("RoundTrip", GameProjectName);
    EXPECT_STREQ("Round Trip", GameFile_GetDisplayName());
    EXPECT_EQ(42u, GameId);
    EXPECT_EQ(123456u, GameLastInstanceId);
    // The last instance id goes to two places, the loader's own variable and the room code, and
    // the two must agree.
    EXPECT_EQ(123456, Room_GetLastInstanceId());
    EXPECT_EQ(7654321u, GameLastTileId);
    EXPECT_EQ(1, GameHeaderGuid[0]);
    EXPECT_EQ(16, GameHeaderGuid[15]);
    EXPECT_EQ(0x48u, GameHeaderField48);
    EXPECT_EQ(16, GameHeaderField4C[0]);
    EXPECT_EQ(0x5C5C5C5C5C5C5C5Cull, GameHeaderField5C);
    EXPECT_EQ(1024, GameHeaderWindowWidth);
    EXPECT_EQ(576, GameHeaderWindowHeight);
    // The named flags fullscreen and resizable make up 0x41, and the plain number 0x10000 is added
    // to them.
    EXPECT_EQ(0x10041u, GameFile_GetInfoFlags());
    EXPECT_TRUE(HeaderExtensionFlag);
    EXPECT_EQ(0x0200000000000000ull, GameFunctionMask);
    EXPECT_EQ(6510u, DebuggerPort);
    // The header stores the speed as a 32-bit float while the runner holds a double. 30 is exact
    // in both, so the comparison loses nothing.
    EXPECT_DOUBLE_EQ(30.0, GameSpeed);
    ASSERT_NE(nullptr, GameHeader);
    EXPECT_EQ(3u, ReadU32LE(GameHeader + 0x80));
    // The word at 0x80 is the number of rooms, and the room order starts at 0x84. Both are 3 here
    // for different reasons: three rooms, of which room 3 comes first.
    EXPECT_EQ(3u, ReadU32LE(GameHeader + 0x84));
}

TEST_F(RoundTrip, DefaultsOfTheBuilderMakeAGameThatRunsAlone) {
    // An empty source is a complete game. Other tests rely on this when they write just the
    // section they are about.
    ASSERT_TRUE(Load(""));
    EXPECT_TRUE(DebuggingDisabled) << "without this the runner waits for a debugger";
    EXPECT_STREQ("Default", GameConfigName);
    EXPECT_STREQ("Game", GameProjectName);
    EXPECT_EQ(800, GameHeaderWindowWidth);
    EXPECT_EQ(480, GameHeaderWindowHeight);
    EXPECT_DOUBLE_EQ(60.0, GameSpeed);
}

// Fields a header of an older version lacks keep the runner's defaults.
TEST_F(RoundTrip, OlderHeadersLeaveTheFieldsTheyLackAtTheirDefaults) {
    // The same fields are given for three versions, so the differences between the loads come from
    // the version alone.
    const char* fields = "window_width = 320\nwindow_height = 200\nflags = 0\ndisplay_name = \"Old\"\n"
                         "function_mask = 5\ndebugger_port = 7000\n";
    // Version 7 takes neither the window size nor the flags: 800x480 and flags 2 remain although
    // the source asks for 320x200 and 0.
    ASSERT_TRUE(Load(std::string("[header]\nbytecode_version = 7\n") + fields));
    EXPECT_EQ(800, GameHeaderWindowWidth);
    EXPECT_EQ(480, GameHeaderWindowHeight);
    EXPECT_EQ(2u, GameHeaderFlags);
    FreeGameData();

    // Version 9 has the window size but not yet the display name or the function mask. The mask
    // then has all bits set.
    ASSERT_TRUE(Load(std::string("[header]\nbytecode_version = 9\n") + fields));
    EXPECT_EQ(320, GameHeaderWindowWidth);
    EXPECT_STREQ("Made with Quoxel", GameFile_GetDisplayName());
    EXPECT_EQ(~0ull, GameFunctionMask);
    FreeGameData();

    // Version 13 has the display name and the function mask, but the port 7000 is not taken and
    // 6502 remains.
    ASSERT_TRUE(Load(std::string("[header]\nbytecode_version = 13\n") + fields));
    EXPECT_STREQ("Old", GameFile_GetDisplayName());
    EXPECT_EQ(5u, GameFunctionMask);
    EXPECT_EQ(6502u, DebuggerPort);
    EXPECT_DOUBLE_EQ(0.0, GameSpeed) << "no game speed below version 14";
    EXPECT_FALSE(NewBytecodeFormat);
}

TEST_F(RoundTrip, InAWindowClearsTheFullScreenFlagInBothPasses) {
    // Must be set before the load, because both places that can ask for full screen, the header
    // flags and the options chunk, are handled during it. The vsync flag beside it must survive.
    g_InAWindow = true;
    ASSERT_TRUE(Load("[header]\nflags = fullscreen | vsync\n[options]\nfullscreen = on\n"));
    EXPECT_EQ(kInfoFlagVsync, GameHeaderFlags);
    EXPECT_FALSE(Option_Fullscreen);
}

TEST_F(RoundTrip, StoreBuildFlagSetsThePlatformStoreSwitch) {
    // The switch is a global of the runner and not a part of the header state, so the flag has to
    // be carried over during the load.
    ASSERT_TRUE(Load("[header]\nflags = store_build\n"));
    EXPECT_TRUE(g_PlatformStore);
}

TEST_F(RoundTrip, StringsKeepTheirIndicesAndTexts) {
    // The header names no texts, so the table consists of the three strings written here and their
    // order gives the indices. The third one also checks the escapes for quotes and line ends.
    ASSERT_TRUE(Load("[header]\nconfig = none\nproject_name = none\ndisplay_name = none\n"
                     "[strings]\n\"zero\" \"\" \"two \\\"quoted\\\"\\n\"\n"));
    ASSERT_EQ(3u, StringCount);
    EXPECT_STREQ("zero", GameFile_GetString(0));
    // An empty text is a valid string of length 0, unlike the null that stands for an index out of
    // range just below.
    EXPECT_STREQ("", GameFile_GetString(1));
    EXPECT_STREQ("two \"quoted\"\n", GameFile_GetString(2));
    EXPECT_EQ(nullptr, GameFile_GetString(3));
    EXPECT_EQ(nullptr, GameFile_GetString(-1));
    // The header without references falls back to its defaults.
    EXPECT_STREQ("Default", GameConfigName);
    // The two defaults differ: a missing configuration name becomes "Default", while a missing
    // project name becomes an empty text.
    EXPECT_STREQ("", GameProjectName);
}

TEST_F(RoundTrip, NewLayoutOptions) {
    ASSERT_TRUE(Load(R"(
[options]
show_cursor = off
abort_on_error = on
whole_pixel_collisions = on
sandbox_off = on
array_copy_on_write = off
window_colour = 0x123456
value1 = 7
value2 = 8
value3 = 9
value4 = 40
switch24 = on
text = "options text"
constant "@@SleepMargin" "5"
constant "@@DrawColour" "0xFF00FF"
constant "@@VersionMajor" "2"
constant "@@VersionMinor" "3"
constant "@@VersionBuild" "4"
constant "@@VersionRevision" "5"
constant "speed" "fast"
constant "lives" "3"
)"));
    EXPECT_FALSE(Option_ShowCursor);
    EXPECT_TRUE(Option_AbortOnError);
    EXPECT_TRUE(Option_AbortOnEveryError());
    EXPECT_TRUE(Option_WholePixelCollisions);
    EXPECT_TRUE(Option_SandboxOff);
    EXPECT_FALSE(Option_ArrayCopyOnWrite);
    // The source gives 24 bits of colour; the loader sets the top byte to 0xFF, so 0x123456
    // becomes 0xFF123456.
    EXPECT_EQ(0xFF123456u, Option_WindowColour);
    EXPECT_EQ(7, Option_Values[0]);
    EXPECT_EQ(8, Option_Values[1]);
    EXPECT_EQ(9, Option_Values[2]);
    EXPECT_EQ(1, Option_Values[3]) << "value 4 is kept as nonzero = 1";
    // Switches are bits of a 64-bit word numbered from 0, so the shifted one has to be 64 bits
    // wide too.
    EXPECT_NE(0u, Option_Switches & (1ull << 24));
    EXPECT_STREQ("options text", Option_Text);
    // Constants whose names begin with @@ set runner variables. Their values arrive as text and
    // are converted, here "5" to 5.
    EXPECT_EQ(5, SleepMargin);
    // The text is read as hexadecimal and made opaque. It sets both the current colour and the
    // default one.
    EXPECT_EQ(0xFFFF00FFu, Draw_Colour);
    EXPECT_EQ(0xFFFF00FFu, Draw_DefaultColour);
    EXPECT_EQ(2, Option_VersionMajor);
    EXPECT_EQ(3, Option_VersionMinor);
    EXPECT_EQ(4, Option_VersionBuild);
    EXPECT_EQ(5, Option_VersionRevision);
    // Eight constants are in the file and six of them are taken by the runner, which leaves speed
    // and lives. They move up to indices 0 and 1 in file order.
    ASSERT_EQ(2, Option_ConstantCount) << "only the constants without a meaning are copied";
    EXPECT_STREQ("speed", Option_ConstantNames[0]);
    EXPECT_STREQ("fast", Option_ConstantValues[0]);
    EXPECT_STREQ("lives", Option_ConstantNames[1]);
    EXPECT_STREQ("3", Option_ConstantValues[1]);
}

TEST_F(RoundTrip, OldLayoutOptionsKeepTheSwitchesItHasNoWordFor) {
    // The old layout still carries constants, and @@VersionMajor is interpreted there just as in
    // the new one.
    ASSERT_TRUE(Load("[options]\nlayout = old\nshow_cursor = off\nabort_on_error = on\nwindow_colour = 0xABCDEF\n"
                     "value1 = 11\nswitch23 = on\nconstant \"@@VersionMajor\" \"9\"\n"));
    EXPECT_FALSE(Option_ShowCursor);
    EXPECT_TRUE(Option_AbortOnError);
    EXPECT_EQ(0xFFABCDEFu, Option_WindowColour);
    EXPECT_EQ(11, Option_Values[0]);
    EXPECT_NE(0u, Option_Switches & (1ull << 23));
    EXPECT_EQ(9, Option_VersionMajor);
    // These three have no place in the old layout, so the values in force before the load must
    // remain: copy on write on, the other two off.
    EXPECT_TRUE(Option_ArrayCopyOnWrite);
    EXPECT_FALSE(Option_WholePixelCollisions);
    EXPECT_FALSE(Option_SandboxOff);
}

TEST_F(RoundTrip, OptionRulesThatDependOnTheRunner) {
    // Switch 23 needs bytecode version 5; -wallpaper keeps the sandbox on.
    g_Wallpaper = true;
    // Both options are on in the file and both must end up off, each for its own reason: version 4
    // is just below the limit for switch 23, and the wallpaper setting overrides sandbox_off.
    ASSERT_TRUE(Load("[header]\nbytecode_version = 4\n[options]\nswitch23 = on\nsandbox_off = on\n"));
    EXPECT_EQ(0u, Option_Switches & (1ull << 23));
    EXPECT_FALSE(Option_SandboxOff);
}

TEST_F(RoundTrip, NewLayoutOfAnotherVersionIsIgnored) {
    // An unfamiliar layout version is no damage. The load succeeds, but neither the cursor option
    // nor the constant of the chunk is taken over.
    ASSERT_TRUE(Load("[options]\nlayout_version = 3\nshow_cursor = off\nconstant \"a\" \"b\"\n"));
    EXPECT_TRUE(Option_ShowCursor);
    EXPECT_EQ(0, Option_ConstantCount);
}

TEST_F(RoundTrip, LanguagesInFileOrder) {
    ASSERT_TRUE(Load(R"(
[language]
entries = "title", "greeting", "bye"
language "English" "GB" = "Title", "Hello", "Bye"
language "French" "FR" = "Titre", null, "Au revoir"
)"));
    ASSERT_EQ(2, Language_Count);
    ASSERT_EQ(3, Language_EntryCount);
    // The first language of the file becomes the current one.
    EXPECT_EQ(0, Language_Current);
    EXPECT_STREQ("greeting", Language_EntryNames[1]);
    EXPECT_STREQ("English", Language_Table[0].name);
    EXPECT_STREQ("GB", Language_Table[0].region);
    // Texts are indexed like the entry names: index 1 is "greeting", so English has "Hello" there.
    EXPECT_STREQ("Hello", Language_Table[0].texts[1]);
    EXPECT_STREQ("French", Language_Table[1].name);
    EXPECT_STREQ("Titre", Language_Table[1].texts[0]);
    // A text missing in one language stays a null in its place, so "Au revoir" keeps index 2 and
    // still belongs to "bye".
    EXPECT_EQ(nullptr, Language_Table[1].texts[1]);
    EXPECT_STREQ("Au revoir", Language_Table[1].texts[2]);
}

TEST_F(RoundTrip, LanguageChunkWithoutEntriesOrLanguagesIsEmpty) {
    // The three sources have entries without languages, a language without entries, and negative
    // counts for both. Any of these empties the whole table, so even the one entry name of the
    // first source is dropped.
    for (const char* source : {"[language]\nentries = \"a\"\n", "[language]\nlanguage \"en\" \"GB\" =\n",
                               "[chunk LANG]\nu32 0\ni32 -1\ni32 -1\n"}) {
        // Negative counts pass as an empty chunk here, while counts too large for the chunk fail
        // the load.
        ASSERT_TRUE(Load(source)) << source;
        EXPECT_EQ(0, Language_Count);
        EXPECT_EQ(0, Language_EntryCount);
        EXPECT_EQ(-1, Language_Current);
        EXPECT_EQ(nullptr, Language_Table);
        EXPECT_EQ(nullptr, Language_EntryNames);
    }
}

TEST_F(RoundTrip, ScriptListsAndFeatures) {
    ASSERT_TRUE(Load(R"(
[chunk GLOB]
u32 2
i32 4 7
[chunk QXEN]
u32 1
i32 3
[chunk FEAT]
u32 2
string "feature one"
offset 0
)"));
    ASSERT_EQ(2u, GlobalScriptCount);
    // The list is left as bytes of the file and starts behind the count, so the second script is 4
    // bytes in and has to be read as a little-endian word.
    EXPECT_EQ(7, ReadI32LE(GlobalScriptList + 4));
    ASSERT_EQ(1u, GameEndScriptCount);
    EXPECT_EQ(3, ReadI32LE(GameEndScriptList));
    ASSERT_EQ(2u, FeatureCount);
    EXPECT_STREQ("feature one", FeatureNames[0]);
    // An offset of 0 means a feature without a name. It still counts and keeps its slot.
    EXPECT_EQ(nullptr, FeatureNames[1]);
}

TEST_F(RoundTrip, CodeTableOfThePrepass) {
    ASSERT_TRUE(Load(R"(
[chunk CODE]
u32 2
offset code0
offset code1
label code0
string "gml_Script_a"
u32 0
label code1
string "gml_Script_b"
u32 0
)"));
    EXPECT_TRUE(CodePresent);
    ASSERT_EQ(2u, CodeCount);
    const char* name;
    // The code offset leads to the record, and the first word of the record is in turn a reference
    // to the name. GameImage_Text resolves that reference and reports whether it is valid.
    ASSERT_TRUE(GameImage_Text(ReadU32LE(GameImage + GameFile_GetCodeOffset(1)), &name));
    EXPECT_STREQ("gml_Script_b", name);
    // Index 2 is one past the last record. The result 0 stands for no record, so a caller has to
    // test for it before reading at that offset.
    EXPECT_EQ(0u, GameFile_GetCodeOffset(2));
}

// Texture ids are handed out in creation order while no texture subsystem
// exists, so record i gets the i-th id after those made before this load.
TEST_F(RoundTrip, TexturePagesPointAtTheTexturesOfTheirRecords) {
    // Each page has its texture index after 20 other bytes. Pages 0 and 1 name textures 1 and 0,
    // crossed so that a loader using the page number instead would fail. Page 2 names -1, which is
    // no texture.
    const std::string source = R"(
[chunk TPAG]
u32 3
offset page0
offset page1
offset page2
label page0
zero 20
u16 1
u16 0
label page1
zero 20
u16 0
u16 0
label page2
zero 20
u16 -1
u16 0
[chunk TXTR]
u32 2
offset tex0
offset tex1
label tex0
u32 1 0 4 16 16 0
offset data0
label tex1
u32 0 2 0 8 8 1
offset 0
label data0
bytes 89504e47
)";
    ASSERT_TRUE(Load(source));
    ASSERT_EQ(2, TextureCount);
    ASSERT_NE(nullptr, TextureIndexMap);
    EXPECT_EQ(TextureIndexMap[0] + 1, TextureIndexMap[1]);
    uint8_t* pages = TexturePageChunk;
    auto pageIndex = [&](int page) {
        // The chunk holds a count and then one offset per page, hence 4 + 4 * page. The record's
        // 16-bit index lies at 20 and is made signed, so that 0xFFFF compares equal to -1.
        return static_cast<int16_t>(ReadU16LE(GameImage + ReadU32LE(pages + 4 + 4 * page) + 20));
    };
    // The loader replaces the index in the image itself: what was 1 in the file is now the id of
    // the second texture.
    EXPECT_EQ(static_cast<int16_t>(TextureIndexMap[1]), pageIndex(0));
    EXPECT_EQ(static_cast<int16_t>(TextureIndexMap[0]), pageIndex(1));
    EXPECT_EQ(-1, pageIndex(2)) << "an index outside the texture range is kept";
    EXPECT_NE(std::string::npos, output.find("what!!!!\n"));
}

TEST_F(RoundTrip, PathsKeepTheirSlotsNamesSettingsAndPoints) {
    ASSERT_TRUE(Load(R"(
[path pth_line]
point = 0, 0
point = 30, 40, 50
[path none]
[path pth_loop]
kind = smooth
closed = on
precision = 2
point = 0, 0
point = 100, 0
point = 100, 100
[path pth_wild]
kind = 5
precision = 12
)"));
    // The empty slot is counted, so later paths keep the indices they have in the file and
    // pth_loop is found at 2.
    ASSERT_EQ(4, Path_Count());
    EXPECT_STREQ("pth_line", Path_GetName(0));
    EXPECT_FALSE(Path_Exists(1)) << "an empty slot";
    EXPECT_EQ(2, Path_Find("pth_loop"));
    const CPath* line = Path_Get(0);
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(0, line->GetKind());
    EXPECT_FALSE(line->GetClosed());
    EXPECT_EQ(2, line->GetCount());
    // The one segment goes 30 across and 40 down, and the square root of 900 + 1600 is 50.
    EXPECT_FLOAT_EQ(50, line->GetLength());
    // The third value of a point is its speed. The first point leaves it out and gets 100.
    EXPECT_FLOAT_EQ(100, line->GetPoint(0).speed);
    EXPECT_FLOAT_EQ(50, line->GetPoint(1).speed);
    const CPath* loop = Path_Get(2);
    EXPECT_EQ(1, loop->GetKind());
    EXPECT_TRUE(loop->GetClosed());
    EXPECT_EQ(2, loop->GetPrecision());
    EXPECT_EQ(3 * 3 + 1, loop->GetComputedCount()) << "three points per side at precision 2, then the first again";
    const CPath* wild = Path_Get(3);
    EXPECT_EQ(5, wild->GetKind()) << "the file's kind is kept";
    EXPECT_EQ(8, wild->GetPrecision()) << "the file's precision is held to 0..8";
    EXPECT_EQ(0, wild->GetCount());
    // A path without points is valid and has length 0.
    EXPECT_EQ(0, wild->GetLength());
}

TEST_F(RoundTrip, TagsReachTheManagerWithOneTextPerTag) {
    ASSERT_TRUE(Load(R"(
[tags]
names = "unused"
sprite 0 = "enemy", "flying"
object 2 = "enemy"
script 100001 = "ai"
)"));
    // Tags are looked up by asset number and asset type. The calls in this test use type 1 for
    // sprites, 0 for objects and 5 for scripts.
    const AssetTagList* sprite = AssetTags().GetTags(0, 1);
    ASSERT_NE(nullptr, sprite);
    ASSERT_EQ(2u, sprite->tags.size());
    EXPECT_STREQ("enemy", sprite->tags[0]);
    EXPECT_STREQ("flying", sprite->tags[1]);
    const AssetTagList* object = AssetTags().GetTags(2, 0);
    ASSERT_NE(nullptr, object);
    // EXPECT_EQ on char pointers compares addresses and not characters, so this proves that the
    // text is shared, which two equal copies would not satisfy.
    EXPECT_EQ(sprite->tags[0], object->tags[0]) << "both records name the one text of the name list";
    ASSERT_NE(nullptr, AssetTags().GetTags(100001, 5));
    std::vector<int32_t> keys;
    const char* unused[] = {"unused"};
    // The tag is in the name list, but no asset carries it, so the search finds nothing.
    AssetTags().GetAssetIds(unused, 1, -1, keys);
    EXPECT_TRUE(keys.empty());
    const char* enemy[] = {"enemy"};
    // With -1 as the type the search spans asset types: the sprite and the object both carry
    // "enemy", which makes two keys.
    AssetTags().GetAssetIds(enemy, 1, -1, keys);
    EXPECT_EQ(2u, keys.size());
}

// A chunk of another version is refused with its line and leaves no tags;
// counts or offsets that leave the chunk or the file are damage.
TEST_F(RoundTrip, TagsChunkVersionCountsAndOffsetsAreChecked) {
    struct Case {
        const char* what;
        const char* chunk;
        bool loads;
        const char* line;
    };
    // The version row is the one that loads. In the row with the oversized tag count, 0x3FFFFFFF
    // references of 4 bytes take 0xFFFFFFFC bytes, so adding the position of the record exceeds 32
    // bits and could seem to lie inside the file.
    const Case cases[] = {
        {"version 2", "u32 2 0 0\n", true, "unknown TAGS_VERSION:2 expected:1\n"},
        {"name count past the chunk", "u32 1 1000\n", false, "Damaged game file: TAGS chunk is damaged\n"},
        {"entry count past the chunk", "u32 1 0 1000\n", false, "Damaged game file: TAGS chunk is damaged\n"},
        {"name offset past the file", "u32 1 1 0x7FFFFFF0 0\n", false, "Damaged game file: TAGS chunk is damaged\n"},
        {"record past the file", "u32 1 0 1 0x7FFFFFF0\n", false, "Damaged game file: TAGS chunk is damaged\n"},
        {"record's tag count past the file", "u32 1 0 1\noffset rec\nlabel rec\ni32 0x1000000 0x3FFFFFFF\n", false,
         "Damaged game file: TAGS chunk is damaged\n"},
        {"shorter than a version", "u8 1\n", false, "Damaged game file: TAGS chunk is damaged\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows expect the same line, so output left from an earlier row would satisfy the
        // search.
        output.clear();
        // The chunk is kept at its exact length, so that the last row is really a single byte.
        const bool loaded = Load(std::string("[chunk TAGS exact]\n") + c.chunk);
        EXPECT_EQ(c.loads, loaded);
        EXPECT_NE(std::string::npos, output.find(c.line)) << output;
        EXPECT_EQ(nullptr, AssetTags().GetTags(0, 1));
    }
}

TEST_F(RoundTrip, EffectDefinitionsKeepTheirNamesAndTexts) {
    // The manager is a global object, so definitions held from before are dropped first and again
    // at the end.
    g_EffectsManager.FreeDefinitions();
    ASSERT_TRUE(Load(R"([effect _filter_a]
json = "{\"name\": \"_filter_a\", \"type\": \"filter\"}"
[effect fx_b]
json = "{\"name\": \"other\", \"type\": \"effect\"}"
)"));
    const EffectDefinition* a = g_EffectsManager.GetDefinition("_filter_a");
    EXPECT_EQ(EFFECT_KIND_FILTER, a->kind);
    // For a filter the shader's name is formed from the effect's name with "_shader" added.
    EXPECT_STREQ("_filter_a_shader", a->shaderName);
    // Stored under the entry's name; the text names the constructor script.
    const EffectDefinition* b = g_EffectsManager.GetDefinition("fx_b");
    EXPECT_EQ(EFFECT_KIND_SCRIPT, b->kind);
    EXPECT_STREQ("other", b->shaderName);
    g_EffectsManager.FreeDefinitions();
}

TEST_F(RoundTrip, EffectChunkCountsAndOffsetsAreChecked) {
    struct Case {
        const char* what;
        const char* chunk;
        const char* line;
    };
    // A chunk of two words has no room for a list, so 1000 entries and -1 entries get the same
    // message. The last two rows have a fitting list: in one the entry's offset leaves the file,
    // in the other the entry is sound and its name's offset does.
    const Case cases[] = {
        {"count past the chunk", "u32 1\ni32 1000\n", "Damaged game file: FEDS chunk of 8 bytes cannot hold its list\n"},
        {"negative count", "u32 1\ni32 -1\n", "Damaged game file: FEDS chunk of 8 bytes cannot hold its list\n"},
        {"shorter than a count", "u32 1\n", "Damaged game file: FEDS chunk of 4 bytes cannot hold its list\n"},
        {"entry past the file", "u32 1\ni32 1\nu32 0x7FFFFFF0\n", "Damaged game file: FEDS entry 0 lies outside the file\n"},
        {"name past the file", "u32 1\ni32 1\noffset e\nlabel e\nu32 0x7FFFFFF0 0\n",
         "Damaged game file: FEDS entry 0 lies outside the file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row because rows share their expected lines.
        output.clear();
        EXPECT_FALSE(Load(std::string("[chunk FEDS exact]\n") + c.chunk));
        EXPECT_NE(std::string::npos, output.find(c.line)) << output;
    }
    g_EffectsManager.FreeDefinitions();
}

TEST_F(RoundTrip, NineSliceChunkIsAnnounced) {
    // The tag is known but its content isn't used. The load still succeeds, unlike with an unknown
    // chunk such as ABCD, which fails it.
    ASSERT_TRUE(Load("[chunk NINE]\nu32 0\n"));
    EXPECT_NE(std::string::npos, output.find("Nine-slice resource type not handled yet\n"));
}

TEST_F(RoundTrip, AContainerTagOtherThanFormLoads) {
    // The chunks are read under this container tag as well: the game id from the header arrives as
    // usual.
    ASSERT_TRUE(Load("[form]\ntag = \"MROF\"\n[header]\ngame_id = 5\n"));
    EXPECT_EQ(5u, GameId);
}

} // namespace
