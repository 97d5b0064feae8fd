#pragma once
// A throw-away world for the file layer: a temporary root holding the
// working directory (with its bundle "assets/"), HOME and XDG_CACHE_HOME,
// so that no test touches the real home.
#include <gtest/gtest.h>
#include <string>

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes to a path under the root (parents created).
    void WriteRootFile(const std::string& relative, const std::string& bytes);
    std::string ReadRootFile(const std::string& relative);
    bool RootFileExists(const std::string& relative);

    std::string root;      // the temporary root, no trailing '/'
    std::string home;      // root + "/home"
    std::string savePrefix;  // home + "/.config/TestGame//"

private:
    std::string m_oldDirectory;
    std::string m_oldHome;
    std::string m_oldCache;
    bool m_hadHome = false;
    bool m_hadCache = false;
};

// Reads a whole file (real path); "" when it is missing.
std::string ReadWholeFile(const std::string& path);
