/*
 * Drives the choice of the next game when a run ends: command lines are parsed, an -exit game may
 * be handed over, and Runner_PrepareRestart then either builds a new command line and requests a
 * restart or leaves things as they are. All of this passes through globals, which the fixture
 * resets before each test. The hand-over has to come before the prepare step, since a name still
 * held as the exit value takes a different path.
 */
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include <gtest/gtest.h>
#include <string>

namespace {

char* Copy(const std::string& text) {
    // std::string::copy writes no terminator, so the extra byte has to come zeroed from the
    // allocation. The block comes from MemoryManager because it is released there.
    char* copy = static_cast<char*>(MemoryManager::Alloc(text.size() + 1, __FILE__, __LINE__, true));
    text.copy(copy, text.size());
    return copy;
}

class Restart : public ::testing::Test {
protected:
    void SetUp() override {
        // No next game is pending: a command line an earlier test parsed
        // may have named one with -exit.
        for (char** name : {&g_ExitGameName, &g_NextGameFile, &g_ReturnGameFile}) {
            MemoryManager::Free(*name);
            *name = nullptr;
        }
        g_CommandLine = Copy("-game game.unx");
        g_RestartRequested = false;
        g_RestartRefused = false;
        // Starts as true so the tests can tell the paths apart: a handed-over or next game leaves
        // it set, a held exit value clears it.
        g_FatalAbort = true;
    }
    void TearDown() override {
        MemoryManager::Free(g_CommandLine);
        g_CommandLine = nullptr;
        ParseCommandLine("-game x");
        CommandLine_ReleaseGameName();
    }
};

TEST_F(Restart, ExitGameBecomesTheOnlyGameOfTheNextPass) {
    ParseCommandLine("-exit \"other game.unx\" -game game.unx");
    Runner_HandOverExitGame();
    EXPECT_EQ(g_ExitGameName, nullptr);
    Runner_PrepareRestart();
    EXPECT_TRUE(g_RestartRequested);
    // The new line carries no -exit, which is what stops the second pass below from restarting
    // again.
    EXPECT_STREQ(g_CommandLine, "-game \"other game.unx\"");
    EXPECT_EQ(g_NextGameFile, nullptr);

    // The next pass names it once and has nothing to return to.
    ParseCommandLine(g_CommandLine);
    EXPECT_STREQ(g_GameName, "other game.unx");
    // The two parameters are the switch and the name; the quotes keep the name with its space in
    // one piece.
    EXPECT_EQ(Parameter_Count(), 2);
    g_RestartRequested = false;
    Runner_HandOverExitGame();
    Runner_PrepareRestart();
    EXPECT_FALSE(g_RestartRequested);
}

TEST_F(Restart, NextGameWithAReturnGameNamesBothAndPrintsTheLine) {
    g_NextGameFile = Copy("next.unx");
    g_ReturnGameFile = Copy("back.unx");
    testing::internal::CaptureStdout();
    Runner_PrepareRestart();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "-game \"next.unx\" -exit \"back.unx\"");
    EXPECT_TRUE(g_RestartRequested);
    EXPECT_STREQ(g_CommandLine, "-game \"next.unx\" -exit \"back.unx\"");
    EXPECT_EQ(g_NextGameFile, nullptr);
    EXPECT_EQ(g_ReturnGameFile, nullptr);
    EXPECT_TRUE(g_FatalAbort);
}

TEST_F(Restart, HeldExitValueRestartsAndClearsTheFatalAbort) {
    ParseCommandLine("-exit back.unx");
    // With no hand-over before it, the name is still in g_ExitGameName, and this call takes it
    // from there.
    Runner_PrepareRestart();
    EXPECT_TRUE(g_RestartRequested);
    EXPECT_FALSE(g_FatalAbort);
    EXPECT_STREQ(g_CommandLine, "-game \"back.unx\"");
    EXPECT_EQ(g_ExitGameName, nullptr);
}

TEST_F(Restart, RefusesANextGameWhoseCommandLineDoesNotFit) {
    // The switch, the space and two quotes add 8 characters, so the line would be two characters
    // longer than the block even before its terminator.
    std::string name(kRestartCommandLineBlockSize - 6, 'n');
    ParseCommandLine(("-exit " + name).c_str());
    Runner_HandOverExitGame();
    testing::internal::CaptureStdout();
    Runner_PrepareRestart();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("not restarting"), std::string::npos);
    EXPECT_FALSE(g_RestartRequested);
    EXPECT_TRUE(g_RestartRefused);
    // A refusal keeps the old command line and drops the pending name.
    EXPECT_STREQ(g_CommandLine, "-game game.unx");
    EXPECT_EQ(g_NextGameFile, nullptr);

    // The longest name that fits still restarts.
    g_RestartRefused = false;
    std::string fitting(kRestartCommandLineBlockSize - 1 - 9, 'f');
    ParseCommandLine(("-exit " + fitting).c_str());
    Runner_HandOverExitGame();
    Runner_PrepareRestart();
    EXPECT_TRUE(g_RestartRequested);
    EXPECT_FALSE(g_RestartRefused);
    EXPECT_EQ(std::string(g_CommandLine), "-game \"" + fitting + "\"");
}

TEST_F(Restart, NothingPendingEndsTheProcess) {
    ParseCommandLine("-game game.unx");
    Runner_HandOverExitGame();
    Runner_PrepareRestart();
    EXPECT_FALSE(g_RestartRequested);
    EXPECT_STREQ(g_CommandLine, "-game game.unx");
}

}  // namespace
