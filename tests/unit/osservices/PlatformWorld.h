#pragma once
// The platform unit's built-ins registered for one test, in a throw-away
// world: a temporary root holding the working directory with its bundle
// "assets/" and HOME with the game's save area, so that the file built-ins
// find what a test writes and no test touches the real home. Outside truths
// come from the tools a shell offers (coreutils, iconv, Python).
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/corelib/CoreLibCalls.h"

class PlatformWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes into the save area or the bundle under that name.
    void WriteSaveFile(const std::string& name, const std::string& bytes);
    void WriteBundleFile(const std::string& name, const std::string& bytes);

    std::string root;
    std::string savePrefix;   // the save area, with its trailing slashes
    std::string bundle;       // the bundle folder, absolute
    ReportCapture reports;

private:
    std::string m_oldDirectory;
    std::string m_oldHome;
    bool m_hadHome = false;
};

// What a shell command prints, its trailing line feed taken off.
std::string ShellOutput(const std::string& command);
// The text as a single-quoted shell word.
std::string ShellQuoted(const std::string& text);
