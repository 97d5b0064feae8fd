#pragma once
// Games built from builder text and loaded as the runner loads them (prepass
// and main pass), with what the runner prints captured; event handlers log
// through the built-in test_log, which records the running handler's owner,
// type and subtype with self's id and its argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GameFileBytes.h"

class InstanceTest : public ::testing::Test {
protected:
    void TearDown() override;
    // False when the load failed.
    bool Load(const std::vector<uint8_t>& file);
    bool Load(const std::string& source) { return Load(BuildGame(source)); }

    // Text printed on the runner console since the last Load.
    std::string output;
};

// Lines appended by test_log: "OBJECT TYPE SUBTYPE self=ID ARGUMENT".
extern std::vector<std::string> g_TestLog;
// The object index of an object by name in the loaded game.
int32_t ObjectIndex(const char* name);
