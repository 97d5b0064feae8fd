#pragma once
// A throw-away bundle for tests of fonts added from files: a temporary
// working directory whose "assets/" holds DejaVu Sans (copied from the
// system's fonts-dejavu-core), a damaged font file and a text file, with
// HOME inside it so that the save area is private too. Bundle names are
// lower case (the bundle mapping lowers the names asked for).
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Files/IO/Linux/LoadSave.h"

constexpr const char* kSystemDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontFiles {
public:
    void SetUp() {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_oldDirectory = cwd;
        if (const char* h = std::getenv("HOME")) m_oldHome = h;
        char pattern[] = "/tmp/qx_font_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        namespace fs = std::filesystem;
        fs::create_directories(root + "/work/assets");
        fs::create_directories(root + "/home");
        ASSERT_TRUE(fs::exists(kSystemDejaVu)) << "fonts-dejavu-core is not installed";
        fs::copy_file(kSystemDejaVu, root + "/work/assets/dejavusans.ttf");
        // The first kilobyte of a real font: a table directory pointing past the end.
        std::ifstream in(kSystemDejaVu, std::ios::binary);
        std::string head(1024, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(root + "/work/assets/truncated.ttf", std::ios::binary) << head;
        std::ofstream(root + "/work/assets/notes.txt") << "not a font at all\n";
        setenv("HOME", (root + "/home").c_str(), 1);
        ASSERT_EQ(chdir((root + "/work").c_str()), 0);
        LoadSave_ForgetCachedPaths();
        LoadSave_SetProjectName("FontTest");
        SetDefaultAssetsDir();
    }

    void TearDown() {
        LoadSave_ForgetCachedPaths();
        LoadSave_SetProjectName(nullptr);
        ASSERT_EQ(chdir(m_oldDirectory.c_str()), 0);
        if (!m_oldHome.empty()) setenv("HOME", m_oldHome.c_str(), 1);
        std::filesystem::remove_all(root);
    }

    std::string root;

private:
    std::string m_oldDirectory;
    std::string m_oldHome;
};
