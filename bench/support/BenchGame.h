#pragma once
// Shared start of the VM benchmarks: the runner's setup for running scripts
// without a window, and a game built from assembler text and loaded as the
// runner loads a game file.
#include <string>

#include "Files/Code/RValue.h"

// Sets up what the runner sets up before loading a game: the memory
// manager's cell pools, the main thread, headless mode, built-in variables.
void BenchGame_Start();
// Builds the game from its source and loads it; false (with the reason on
// standard error, prefixed by `tool`) when it cannot.
bool BenchGame_Load(const char* tool, const std::string& source);
// Sets a global variable (the scripts read their inputs from globals) to a
// copy of `value`, which is then freed. Names of built-in variables are not
// globals: a bench's inputs need names of their own.
void BenchGame_SetGlobal(const char* name, RValue value);
inline void BenchGame_SetGlobal(const char* name, double value) {
    RValue v;
    RValue_InitReal(&v, value);
    BenchGame_SetGlobal(name, v);
}
