#pragma once
// Games built from builder text and loaded as the runner loads them (prepass
// and main pass), with what the runner prints captured; event handlers log
// through the built-in test_log, which records the running handler's owner,
// type and subtype with self's id and its argument.
#include <string>
#include <vector>

#include "tests/support/LoadedGameTest.h"

class InstanceTest : public LoadedGameTest {
protected:
    InstanceTest();
    // False when the load failed; clears the test log.
    bool Load(const std::vector<uint8_t>& file);
    bool Load(const std::string& source) { return Load(BuildGame(source)); }
};

// Lines appended by test_log: "OBJECT TYPE SUBTYPE self=ID ARGUMENT".
extern std::vector<std::string> g_TestLog;
// The object index of an object by name in the loaded game.
int32_t ObjectIndex(const char* name);
