/*
 * Tests ParseCommandLine, which splits a line into tokens, records them in the parameter list and
 * sets global variables for the options it knows. The tests parse a text and then look at the list
 * and the globals. Some globals are reset by each parse and others keep their value, so the
 * fixture releases the game name around each test and several tests put other values back by hand.
 * One test feeds the parser from CommandLine_Join to check that the two agree on quotes.
 */
#include "Files/Base/Console.h"
#include "Files/Debug/Debug.h"
#include "Files/Option/Options.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"
#include "QuoxelCommandLine.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Parameters() {
    // Copies each text, so that the result does not depend on the list staying unchanged during a
    // later parse.
    std::vector<std::string> list;
    for (int i = 0; i < Parameter_Count(); ++i) list.push_back(Parameter_Get(i));
    return list;
}

class CommandLineParse : public ::testing::Test {
protected:
    void SetUp() override { CommandLine_ReleaseGameName(); }
    void TearDown() override { CommandLine_ReleaseGameName(); }
};

struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;
};

TEST_F(CommandLineParse, SplitsTokensOnSeparatorsAndQuotes) {
    // A control character such as \x01 separates tokens like a blank, while bytes of 0x80 and
    // above belong to the token. The literal is split after \x01 because the d would otherwise be
    // read as another hex digit. Quotes are dropped and may open in the middle of a token.
    const TokenCase cases[] = {
        {"-game game.unx", {"-game", "game.unx"}},
        {"  a\tb\nc\x01" "d ", {"a", "b", "c", "d"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"", {"xy z"}},
        {"a \"\" b", {"a", "", "b"}},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac"}},
        {"unknown -novb -runTest", {"unknown", "-novb", "-runTest"}},
        // An unbalanced quote keeps the rest of the text in one token.
        {"a \"b c -game d", {"a", "b c -game d"}},
        {"\"", {""}},
    };
    for (const TokenCase& c : cases) {
        ParseCommandLine(c.text);
        EXPECT_EQ(Parameters(), c.tokens) << c.text;
    }
}

TEST_F(CommandLineParse, LastGameWinsAndValuesAreParametersToo) {
    ParseCommandLine("-game a.unx -game b.unx");
    ASSERT_NE(g_GameName, nullptr);
    EXPECT_STREQ(g_GameName, "b.unx");
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"-game", "a.unx", "-game", "b.unx"}));

    // Quotes around an option's name do not turn it into a plain value.
    ParseCommandLine("\"-game\" \"my game.unx\"");
    EXPECT_STREQ(g_GameName, "my game.unx");

    // A value option at the very end takes the empty text and adds no token.
    ParseCommandLine("x -game");
    EXPECT_STREQ(g_GameName, "");
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"x", "-game"}));
}

// The runner's own arguments are joined into one line before they are read:
// a quote an argument leaves open must not take the appended game option in.
TEST_F(CommandLineParse, AnArgumentWithAnOddQuoteLeavesTheGameOption) {
    // The join closes the quote within its own argument, giving say"hi" last -game game.unx; the
    // parser then drops both quotes and reads sayhi.
    const char* argv[] = {"Quoxel", "say\"hi", "last"};
    std::vector<char> block(kCommandLineBlockSize);
    ASSERT_TRUE(CommandLine_Join(3, argv, block.data(), block.size()));
    ParseCommandLine(block.data());
    ASSERT_NE(g_GameName, nullptr);
    EXPECT_STREQ(g_GameName, "game.unx");
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"sayhi", "last", "-game", "game.unx"}));
}

TEST_F(CommandLineParse, DebugAppliesOnlyBeforeAGameOnTheSameLine) {
    ParseCommandLine("-debug -game g.unx");
    EXPECT_TRUE(g_DebugMode);
    EXPECT_EQ(DebugFlags, 0x40000002);
    EXPECT_EQ(DebugOverlayShown, 0x40000002);

    CommandLine_ReleaseGameName();
    // Cleared by hand, so that the check below sees only what the next parse does. DebugFlags
    // needs no such step, as the parse itself clears it.
    DebugOverlayShown = 0;
    ParseCommandLine("-game g.unx -debug");
    EXPECT_FALSE(g_DebugMode);
    EXPECT_EQ(DebugFlags, 0);
    EXPECT_EQ(DebugOverlayShown, 0);

    CommandLine_ReleaseGameName();
    // The order matters: -debug assigns the flags, so the bit 0x10 that -audiodebug set before it
    // is lost. The other way round, -audiodebug adds its bit to those of -debug.
    ParseCommandLine("-audiodebug -debug");
    EXPECT_EQ(DebugFlags, 0x40000002);
    ParseCommandLine("-debug -audiodebug");
    EXPECT_EQ(DebugFlags, 0x40000012);
}

TEST_F(CommandLineParse, FlagsAreResetOnEveryParseButKeptValuesStay) {
    // Recording and playback share one file name, so the later option's p.rec replaces r.rec while
    // both switches stay on.
    ParseCommandLine("-noaudio -ext -inawindow -oldexec -record r.rec -playback p.rec -trace -headless -steam");
    EXPECT_TRUE(g_AudioDisabled);
    EXPECT_TRUE(g_ExtensionCallsDisabled);
    EXPECT_TRUE(g_InAWindow);
    EXPECT_FALSE(g_VMEnabled);
    EXPECT_TRUE(g_InputRecording);
    EXPECT_TRUE(g_InputPlayback);
    EXPECT_STREQ(g_InputFileName, "p.rec");
    EXPECT_TRUE(g_ScriptCallTrace);
    EXPECT_TRUE(g_Headless);
    EXPECT_TRUE(g_PlatformStore);

    // Names none of the switches above except playback: audio, extensions, window, VM and
    // recording return to their defaults, while trace and headless stay on.
    ParseCommandLine("-playback q.rec");
    EXPECT_FALSE(g_AudioDisabled);
    EXPECT_FALSE(g_ExtensionCallsDisabled);
    EXPECT_FALSE(g_InAWindow);
    EXPECT_TRUE(g_VMEnabled);
    EXPECT_FALSE(g_InputRecording);
    EXPECT_TRUE(g_InputPlayback);
    EXPECT_STREQ(g_InputFileName, "q.rec");
    EXPECT_TRUE(g_ScriptCallTrace);
    EXPECT_TRUE(g_Headless);

    // An empty or missing text resets the flags and keeps the parameters.
    ParseCommandLine("-noaudio a b");
    // After this the list still holds -noaudio although the flag is off, so the list does not tell
    // which flags are in force.
    ParseCommandLine("");
    EXPECT_FALSE(g_AudioDisabled);
    ParseCommandLine(nullptr);
    EXPECT_EQ(Parameters(), (std::vector<std::string>{"-noaudio", "a", "b"}));
}

TEST_F(CommandLineParse, NumbersAndKeptTextValues) {
    // The option -profiledump takes two values, the file and then the number of frames.
    ParseCommandLine("-profiledump prof.txt 25 -sleepmargin 7 -exit back.unx -monitor span -output out.log "
                     "-minidumpdir d -dir e -zzdebugpath f -intel -networkdebug -wallpaper");
    EXPECT_STREQ(g_ProfileDumpFile, "prof.txt");
    EXPECT_EQ(g_ProfileDumpFrames, 25);
    EXPECT_EQ(SleepMargin, 7);
    EXPECT_STREQ(g_ExitGameName, "back.unx");
    EXPECT_STREQ(g_MonitorOption, "span");
    EXPECT_STREQ(g_OutputFileName, "out.log");
    EXPECT_STREQ(g_MinidumpDir, "d");
    EXPECT_STREQ(g_DirOption, "e");
    EXPECT_STREQ(g_DebugPathOption, "f");
    EXPECT_TRUE(g_IntelClear);
    EXPECT_TRUE(g_NetworkDebug);
    EXPECT_TRUE(g_Wallpaper);

    // Text that is no number gives 0, and so does the frame count missing at the end of the line.
    ParseCommandLine("-sleepmargin soon -profiledump p");
    EXPECT_EQ(SleepMargin, 0);
    EXPECT_EQ(g_ProfileDumpFrames, 0);
    // Set by hand, so that later tests in this process do not run with the 0 parsed above.
    SleepMargin = 10;

    ParseCommandLine("-noerrors");
    EXPECT_FALSE(Option_ShowErrorDialog);
    Option_ShowErrorDialog = true;
}

TEST_F(CommandLineParse, CutsLongTokensAndStopsRecordingAfterTheListIsFull) {
    testing::internal::CaptureStdout();
    std::string longToken(5000, 'z');
    ParseCommandLine(("-game " + longToken + " -noaudio").c_str());
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cut"), std::string::npos);
    // Three tokens and not more: the part past the cut is dropped and does not become a token of
    // its own.
    ASSERT_EQ(Parameter_Count(), 3);
    EXPECT_EQ(std::string(g_GameName), std::string(kTokenBufferSize - 1, 'z'));
    EXPECT_STREQ(Parameter_Get(2), "-noaudio");
    EXPECT_TRUE(g_AudioDisabled);

    std::string many;
    // Makes t0 to t149, so -ext is the 151st token. It is past the end of the list and not
    // recorded, yet it still takes effect.
    for (int i = 0; i < 150; ++i) many += "t" + std::to_string(i) + " ";
    many += "-ext";
    testing::internal::CaptureStdout();
    ParseCommandLine(many.c_str());
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("more than 100 tokens"), std::string::npos);
    EXPECT_EQ(Parameter_Count(), kParameterListSize);
    EXPECT_STREQ(Parameter_Get(99), "t99");
    EXPECT_EQ(Parameter_Get(100), nullptr);
    EXPECT_EQ(Parameter_Get(-1), nullptr);
    EXPECT_TRUE(g_ExtensionCallsDisabled);
}

TEST_F(CommandLineParse, DebugOutputSwitchesTheTraceConsoleOn) {
    testing::internal::CaptureStdout();
    // Written while tracing is still off, so it must not reach the captured output.
    g_TraceConsole->Output("hidden\n");
    ParseCommandLine("-debugoutput /dev/null");
    g_TraceConsole->Output("shown\n");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "shown\n");
    EXPECT_STREQ(g_DebugOutputFile, "/dev/null");
    // Undoes what the option left behind: tracing goes off again, and the file name, which comes
    // from MemoryManager, is freed there and set to null so that no stale pointer remains.
    Console_EnableTrace(false);
    MemoryManager::Free(g_DebugOutputFile);
    g_DebugOutputFile = nullptr;
}

}  // namespace
