/*
 * Gives each test a temporary directory tree, points the process at it and puts everything back
 * afterwards. The working directory, HOME and XDG_CACHE_HOME belong to the whole process, so SetUp
 * copies them into members before changing them. TearDown restores them from there and removes the
 * tree last. The file helpers work on real paths below the root, past the name rules of the code
 * under test.
 */
#include "FilesTestEnv.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

void FilesTest::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_oldDirectory = cwd;
    // The flag is needed besides the text, because an unset variable must be unset again and not
    // set to "".
    if (const char* h = std::getenv("HOME")) {
        m_hadHome = true;
        m_oldHome = h;
    }
    if (const char* c = std::getenv("XDG_CACHE_HOME")) {
        m_hadCache = true;
        m_oldCache = c;
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/qx_files_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    home = root + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root + "/work").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root + "/work/assets").c_str(), 0777), 0);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(chdir((root + "/work").c_str()), 0);

    // Comes after HOME is changed, so that paths worked out for an earlier test's root are not
    // used again.
    LoadSave_ForgetCachedPaths();
    LoadSave_SetProjectName("TestGame");
    LoadSave_SetSandboxEnabled(true);
    SetDefaultAssetsDir();
    savePrefix = home + "/.config/TestGame//";
}

void FilesTest::TearDown() {
    LoadSave_ForgetCachedPaths();
    LoadSave_SetProjectName(nullptr);
    LoadSave_SetSandboxEnabled(true);
    // Leaves the tree before it is removed.
    ASSERT_EQ(chdir(m_oldDirectory.c_str()), 0);
    if (m_hadHome) {
        setenv("HOME", m_oldHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    if (m_hadCache) {
        setenv("XDG_CACHE_HOME", m_oldCache.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
    File_RemoveDirectory(root.c_str());
}

void FilesTest::WriteRootFile(const std::string& relative, const std::string& bytes) {
    const std::string path = root + "/" + relative;
    const std::string directory = path.substr(0, path.rfind('/'));
    ASSERT_TRUE(File_CreateDirectory(directory.c_str()));
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string FilesTest::ReadRootFile(const std::string& relative) { return ReadWholeFile(root + "/" + relative); }

bool FilesTest::RootFileExists(const std::string& relative) {
    struct stat info;
    // Also true for directories; a link is followed to its target.
    return stat((root + "/" + relative).c_str(), &info) == 0;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
