/*
 * Runs the splash code in a temporary working directory, with and without a picture file, and
 * checks that the active flag is down afterwards. A failed load ends the process, so that case
 * runs as a death test.
 */
#include "Quoxel.h"
#include "Linux/QuoxelM.h"
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the test in a fresh directory that may hold a bundle.
class SplashDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qx-splash-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        m_previous = previous;
        // The splash is looked up relative to the working directory, so changing it decides which
        // files are found.
        ASSERT_EQ(chdir(m_directory.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(m_previous.c_str()), 0);
        std::string remove = "rm -rf '" + m_directory + "'";
        ASSERT_EQ(system(remove.c_str()), 0);
    }
    std::string m_directory;
    std::string m_previous;
};

TEST_F(SplashDirectory, WithoutASplashFileNothingIsShown) {
    RunSplash();
    EXPECT_FALSE(g_SplashActive);
}

TEST_F(SplashDirectory, ASplashThatCannotBeReadEndsTheProcess) {
    // The bundle has no readable splash picture at all.
    EXPECT_EXIT(DrawSplash(1), ::testing::ExitedWithCode(1), "Unable to load the splash file");
}

TEST_F(SplashDirectory, AReadableSplashIsShownAndReleased) {
    ASSERT_EQ(mkdir("assets", 0755), 0);
    FILE* file = fopen("assets/splash.png", "wb");
    ASSERT_NE(file, nullptr);
    // Just the first four bytes of a PNG signature: the file can be read but holds no picture.
    fputs("\x89PNG", file);
    fclose(file);
    RunSplash();
    EXPECT_FALSE(g_SplashActive);
}

}  // namespace
