#pragma once
// A fixture for tests of games built from builder text and loaded as the
// runner loads them (prepass, main pass, globals, scripts), with what the
// runner prints captured. Every Load frees the previous game first (and
// forgets its last error), so a test may load several; TearDown frees the last.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Builtin.h"
#include "tests/support/GameFileBytes.h"

struct GameLoadOptions {
    // The object lists are built after the load and the objects freed with the game.
    bool objects = false;
    // The rooms are freed with the game.
    bool rooms = false;
    // Errors are shown and the code goes on, as in a game whose errors do not
    // end it, instead of being raised as script exceptions once the code is loaded.
    bool showErrors = false;
};

class LoadedGameTest : public ::testing::Test {
protected:
    explicit LoadedGameTest(GameLoadOptions options) : m_options(options) {}
    void TearDown() override;
    // False when the load failed.
    bool Load(const std::vector<uint8_t>& file);
    bool Load(const std::string& source) { return Load(BuildGame(source)); }

    // Built-in functions the game may call, registered afresh by every Load.
    std::vector<std::pair<const char*, BuiltinRoutine>> builtins;
    // Text printed on the runner console since the last Load.
    std::string output;

private:
    void FreeGame();

    GameLoadOptions m_options;
};
