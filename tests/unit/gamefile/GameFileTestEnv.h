#pragma once
// Builds games with the builder and loads them with the runner's loader,
// capturing what the runner prints; every test starts from the defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/GameFileBytes.h"

class GameFileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The prepass and the main pass over a copy of the file held as the
    // game image (as the runner reads files: a NUL after the last byte).
    // The answer is the main pass's result.
    bool Load(const std::vector<uint8_t>& file);
    bool Load(const std::string& source) { return Load(BuildGame(source)); }
    // Text printed on the runner console (and, when tracing, the trace console).
    std::string output;
    void TraceToo() { m_tracing = true; }

private:
    bool m_tracing = false;
};

// A throw-away working directory with a bundle "assets/" and HOME and
// XDG_CACHE_HOME inside it, for locating and reading game files.
class GameDirectoryTest : public GameFileTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
    void WriteFile(const std::string& relative, const std::string& text);
    // RunnerLoadGame for the game name, with its output captured.
    void LoadNamed(const char* gameName);

    std::string root;

private:
    std::string m_oldDirectory;
};
