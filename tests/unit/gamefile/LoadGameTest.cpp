// Locating and reading the game file, with the options file and the
// debug-information file beside it.
#include "GameFileTestEnv.h"

#include "Files/Base/Console.h"
#include "Files/Debug/Debug.h"
#include "Files/IO/IO.h"
#include "Files/Option/Options.h"
#include "Files/Runner/DebugInfo.h"
#include "Files/Runner/GameFile.h"
#include "Platform/MemoryManager.h"
#include "QuoxelCommandLine.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Fixture for tests that write files into a directory and load by name. Its own part is undoing
// what an options file leaves behind in globals, so that the tests don't depend on their order.
class LoadGame : public GameDirectoryTest {
protected:
    // Debug=1, Trace=1 and debugIP write process-wide variables. Without this reset, the port 7000
    // set by one test would still stand where the malformed-key test expects 0. The base class
    // tears down last.
    void TearDown() override {
        DebugFlags = 0;
        Options_SetScriptCallTrace(false);
        Options_DebugPort = 0;
        GameDirectoryTest::TearDown();
    }
};

// Prints console lines on stderr, where death tests look.
class StderrConsole : public tagIConsole {
public:
    // The format attribute counts the hidden object pointer as argument 1, so the format string is
    // 2 and the first variadic argument is 3.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

// Counterpart of BuildGame for the debug file: the same source compiler runs, but the bytes
// returned are those of the debug file. Finish comes before the bytes are taken.
std::vector<uint8_t> BuildDebugFile(const std::string& source) {
    gamebuild::Game game;
    gamebuild::CompileSource(source, "test.game", game);
    game.Finish();
    return game.DebugFileBytes();
}

TEST_F(LoadGame, ReadsAGameOfTheBundle) {
    const std::vector<uint8_t> game = BuildGame("[header]\ngame_id = 9\n");
    WriteFile("assets/game.unx", game);
    // A second, different game lies outside the bundle. Since game_id = 9 stands only in the
    // bundle copy, the byte comparison below proves which of the two was loaded.
    WriteFile("game.unx", BuildGame(""));
    LoadNamed("game.unx");
    EXPECT_TRUE(GameFileFromBundle);
    EXPECT_STREQ("assets/game.unx", GameFilePath);
    ASSERT_EQ(game.size(), GameImageSize);
    EXPECT_EQ(0, std::memcmp(game.data(), GameImage, game.size()));
    // The image's memory is 128 bytes larger than the file, while GameImageSize stays the exact
    // file size. Bounds checks on file data have to use the latter.
    EXPECT_EQ(game.size() + 128, GameImageMemorySize);
    EXPECT_NE(std::string::npos, output.find("Loaded File assets/game.unx(" + std::to_string(game.size()) + ")"));
}

TEST_F(LoadGame, FallsBackToTheSaveArea) {
    const std::vector<uint8_t> game = BuildGame("");
    WriteFile("game.unx", game);
    // Nothing was written under assets/, so the bundle lookup fails first and leaves its line in
    // the output. The name is then opened as given, without a prefix.
    LoadNamed("game.unx");
    EXPECT_FALSE(GameFileFromBundle);
    EXPECT_STREQ("game.unx", GameFilePath);
    EXPECT_EQ(game.size(), GameImageSize);
    EXPECT_NE(std::string::npos, output.find("not in bundle\n"));
    EXPECT_EQ(nullptr, OptionsFilePath) << "a path without a directory has no options file";
}

TEST_F(LoadGame, APathWithoutADotHasNoDebugFile) {
    WriteFile("sub/game", BuildGame(""));
    // Debug files lie both in the bundle and beside the game, so a null DebugImage comes from the
    // missing extension in the name and not from a missing file.
    WriteFile("assets/sub/game.zzdebug", BuildDebugFile("[debug INST]\nu32 0\n"));
    WriteFile("sub/game.zzdebug", BuildDebugFile("[debug INST]\nu32 0\n"));
    LoadNamed("sub/game");
    EXPECT_NE(nullptr, GameImage);
    EXPECT_EQ(nullptr, DebugImage);
}

TEST_F(LoadGame, OptionsFileBesideTheGame) {
    WriteFile("assets/game.unx", BuildGame(""));
    // Lines end in CR LF here, and the values must come out without the CR. Both True and 1 turn a
    // switch on. The fourth orientation has no key and is expected to be off.
    WriteFile("assets/options.ini",
              "[Linux]\r\nDisplayName=My Window\r\nOrientLandscape=True\r\nOrientPortrait=0\r\n"
              "OrientLandscapeFlipped=1\r\nDebug=1\r\nTrace=1\r\ndebugIP=10.0.0.2:6600\r\n");
    LoadNamed("game.unx");
    EXPECT_STREQ("assets/options.ini", OptionsFilePath);
    EXPECT_STREQ("My Window", Options_GetDisplayName());
    EXPECT_TRUE(Options_Orientations[0]);
    EXPECT_FALSE(Options_Orientations[1]);
    EXPECT_TRUE(Options_Orientations[2]);
    EXPECT_FALSE(Options_Orientations[3]);
    EXPECT_EQ(0x40000002, DebugFlags);
    EXPECT_TRUE(g_ScriptCallTrace);
    // The value of debugIP is split at the colon: the host text goes to Options_DebugIP and the
    // number 6600 to Options_DebugPort.
    EXPECT_STREQ("10.0.0.2", Options_DebugIP);
    EXPECT_EQ(6600, Options_DebugPort);
    for (const char* line : {"Checking if INIFile exists at assets/options.ini\n",
                             "INIFile assets/options.ini Exists, loading....\n", "INI DisplayName=My Window\n",
                             "debugIP=10.0.0.2 Port=6600\n"}) {
        EXPECT_NE(std::string::npos, output.find(line)) << line;
    }
}

TEST_F(LoadGame, OptionsFileKeysThatChangeNothing) {
    WriteFile("assets/game.unx", BuildGame(""));
    // A nonzero port set beforehand tells a kept value from one that was reset to 0.
    Options_DebugPort = 7000;
    WriteFile("assets/options.ini", "[Linux]\nDebug=0\ndebugIP=debughost\nOrientPortrait=False\n");
    LoadNamed("game.unx");
    EXPECT_EQ(0, DebugFlags);
    EXPECT_FALSE(g_ScriptCallTrace);
    EXPECT_STREQ("debughost", Options_DebugIP);
    EXPECT_EQ(7000, Options_DebugPort) << "a host without a port keeps the port";
    EXPECT_FALSE(Options_Orientations[1]);
}

TEST_F(LoadGame, MalformedOptionsFileKeysAreReportedOrIgnored) {
    WriteFile("assets/game.unx", BuildGame(""));
    // Three kinds of bad input: a number with a letter in front, a port above 65535, and a key
    // without an equals sign. The load goes on after them.
    WriteFile("assets/options.ini", "[Linux]\nDebug=x1\ndebugIP=h:99999\nTrace\n");
    LoadNamed("game.unx");
    EXPECT_EQ(0, DebugFlags);
    // The host is stored although its port is refused, so a bad port doesn't discard the whole
    // value. The port keeps the 0 it had before the load.
    EXPECT_STREQ("h", Options_DebugIP);
    EXPECT_EQ(0, Options_DebugPort);
    EXPECT_NE(std::string::npos, output.find("debugIP port \"99999\" is not a port number"));
}

// Only a bundle copy of the options file may name libraries to load.
TEST_F(LoadGame, OptionsFileOutsideTheBundleLoadsNoLibraries) {
    WriteFile("sub/game.unx", BuildGame(""));
    WriteFile("sub/options.ini", "[Linux]\nDisplayName=Saved\nPreGraphicsInitFile=libx.so\n");
    LoadNamed("sub/game.unx");
    EXPECT_STREQ("sub/options.ini", OptionsFilePath);
    // The file itself is still used: its display name takes effect while the library key beside it
    // is refused with a message.
    EXPECT_STREQ("Saved", Options_GetDisplayName());
    EXPECT_NE(std::string::npos, output.find("PreGraphicsInitFile of [Linux] ignored"));
}

// "CLICK_ON_TAP" of [IPAD_OPTIONS]: 0 when the file lacks it; without an
// options file the option keeps its value.
TEST_F(LoadGame, TheTouchKeyOfTheOptionsFile) {
    struct Case {
        const char* name;
        const char* options;  // null: no options file
        int32_t expected;
    } cases[] = {
        {"key set", "[IPAD_OPTIONS]\nCLICK_ON_TAP=1\n", 1},
        {"key in another section", "[Linux]\nCLICK_ON_TAP=1\n", 0},
        {"no options file", nullptr, 5},
    };
    for (const Case& c : cases) {
        // The directory lasts for the whole test, so the options file of the previous row has to
        // go, or the row without one would read it.
        std::remove("assets/options.ini");
        WriteFile("assets/game.unx", BuildGame(""));
        if (c.options != nullptr) WriteFile("assets/options.ini", c.options);
        // 5 is a value that no row writes to the file. The three outcomes therefore stay apart: 1
        // was read, 0 was set for a missing key, and 5 was left alone.
        ClickOnTap = 5;
        LoadNamed("game.unx");
        EXPECT_EQ(c.expected, ClickOnTap) << c.name;
    }
    // The fixture's TearDown doesn't reset this global, so the test does it.
    ClickOnTap = 0;
}

TEST_F(LoadGame, DebugInformationFileBesideTheGame) {
    // DBGI maps a code number to a record number and then lists record offsets. Code 0 gives
    // record 0, whose words are 2, 10 and 20. Code 2 gives record 5, but the list holds one
    // record. INST has a zero offset for its second name, SCPT has one source for three codes, and
    // ZZZZ is a tag that must not disturb the others.
    const std::string source = R"(
[debug DBGI]
u32 3          # code count
i32 0 -1 5     # code 0 -> record 0, code 1 none, code 2 a record that does not exist
u32 1
offset rec0
label rec0
u32 2 10 20
[debug INST]
u32 2
offset inst0
offset 0
label inst0
offset name0
label name0
cstring "obj_player"
[debug SCPT]
u32 1
offset src0
label src0
offset text0
label text0
cstring "x = 1;"
[debug ZZZZ]
u32 1
)";
    WriteFile("assets/game.unx", BuildGame(""));
    WriteFile("assets/game.zzdebug", BuildDebugFile(source));
    LoadNamed("game.unx");
    ASSERT_NE(nullptr, DebugImage);
    const uint32_t* record = DebugInfo_GetForCode(0);
    ASSERT_NE(nullptr, record);
    // The record is returned as raw words starting with its count, so the values 10 and 20 are at
    // indices 1 and 2.
    EXPECT_EQ(2u, record[0]);
    EXPECT_EQ(20u, record[2]);
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(1));
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(2));
    // Code 3 equals the code count and is the first number past the table; -1 lies before it. Both
    // give null.
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(3));
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(-1));
    EXPECT_EQ(2u, DebugInfo_GetInstanceCount());
    EXPECT_STREQ("obj_player", DebugInfo_GetInstanceName(0));
    EXPECT_EQ(nullptr, DebugInfo_GetInstanceName(1));
    EXPECT_STREQ("x = 1;", DebugInfo_GetSource(0));
    EXPECT_EQ(nullptr, DebugInfo_GetSource(1)) << "a source list shorter than the code table";
    EXPECT_NE(std::string::npos, output.find("Process Chunk: DBGI   "));
    FreeGameData();
    EXPECT_EQ(nullptr, DebugImage);
    // A lookup after the release must find no table, because the image that its records pointed
    // into is gone.
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(0));
}

TEST_F(LoadGame, DamagedDebugFileIsHeldButNotRead) {
    std::vector<uint8_t> debug = BuildDebugFile("[debug INST]\nu32 1\noffset n\nlabel n\noffset t\nlabel t\ncstring \"a\"\n");
    // The word at offset 4 is the container's size. With 1000 there it disagrees with the file, so
    // the one INST entry isn't counted although the image stays in memory.
    SetFileU32(debug, 4, 1000);
    WriteFile("assets/game.unx", BuildGame(""));
    WriteFile("assets/game.zzdebug", debug);
    LoadNamed("game.unx");
    EXPECT_NE(nullptr, DebugImage);
    EXPECT_EQ(0u, DebugInfo_GetInstanceCount());

    FreeGameData();
    // This container is sound but its chunks are not: the DBGI record offset 0xfffffff0 lies far
    // past the file, and INST announces 9 names with no offsets after the count.
    std::vector<uint8_t> lying = BuildDebugFile("[debug DBGI]\nu32 1\ni32 0\nu32 1\nu32 0xfffffff0\n[debug INST]\nu32 9\n");
    WriteFile("assets/game.zzdebug", lying);
    LoadNamed("game.unx");
    EXPECT_EQ(nullptr, DebugInfo_GetForCode(0)) << "a record outside the debug file";
    EXPECT_EQ(0u, DebugInfo_GetInstanceCount());
    EXPECT_NE(std::string::npos, output.find("Debug information: INST chunk damaged, ignored"));
}

using LoadGameDeath = LoadGame;

TEST_F(LoadGameDeath, MissingGameEndsWithStatusOne) {
    // The statement runs in a child process, so the console and game name it sets don't reach the
    // other tests. The middle of the pattern admits further lines between the two messages.
    EXPECT_EXIT(
        {
            static StderrConsole console;
            g_RunnerConsole = &console;
            g_GameName = MemoryManager_StrDup("game.unx");
            RunnerLoadGame();
        },
        ::testing::ExitedWithCode(1), "FAILED to load File game.unx\n(.|\n)*Unable to find game!!: game.unx");
}

TEST_F(LoadGameDeath, NoGameNameEndsWithStatusOne) {
    // No game name is set here. The pattern matches empty output alone, so the runner must end
    // with status 1 without printing a line.
    EXPECT_EXIT(
        {
            static StderrConsole console;
            g_RunnerConsole = &console;
            RunnerLoadGame();
        },
        ::testing::ExitedWithCode(1), "^$");
}

} // namespace
