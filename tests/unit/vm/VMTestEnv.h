#pragma once
// Builds games from assembler text with the game-file builder and loads them
// as the runner does (prepass, main pass, globals), capturing what the runner
// prints. Every test starts from a freshly loaded game.
#include "Files/Code/RValue.h"
#include "tests/support/LoadedGameTest.h"

class VMTest : public LoadedGameTest {
protected:
    VMTest() : LoadedGameTest({}) {}
    // Runs a script by name with self and other the global object; the result is returned.
    RValue Run(const char* script);
};
