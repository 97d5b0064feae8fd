#pragma once
// Builds games from assembler text with the game-file builder and loads them
// as the runner does (prepass, main pass, globals), capturing what the runner
// prints. Every test starts from a freshly loaded game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"

#include "tests/support/GameFileBytes.h"

class VMTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Loads the game (prepass and main pass); false when the load failed.
    bool Load(const std::vector<uint8_t>& file);
    bool Load(const std::string& source) { return Load(BuildGame(source)); }
    // Runs a script by name with self and other the global object; the result is returned.
    RValue Run(const char* script);
    // Built-in functions the game may call, registered afresh by every Load.
    std::vector<std::pair<const char*, BuiltinRoutine>> builtins;
    // Text printed on the runner console since the last Load.
    std::string output;
};
