/*
 * Gives each test a throwaway world: a fresh folder under /tmp that holds its own home, working
 * directory and assets, with HOME and the current directory pointed into it. The load/save code is
 * then reset so that it works out its paths from there, and the built-in table is rebuilt with
 * three groups of functions. TearDown undoes this and deletes the folder. HOME, the current
 * directory and the table belong to the whole process, so tests using this fixture cannot run in
 * parallel threads. The shell helpers at the end supply expected values from system tools.
 */
#include "PlatformWorld.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Files/Code/Builtin.h"
#include "Files/Extension/Extension.h"
#include "Files/Function/MiscRegistration.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "tests/support/RunnerTestEnv.h"

namespace {
// Initialised before main runs, so the environment is registered before the first test starts.
const auto* const g_environment = AddRunnerTestEnvironment();

void WriteFile(const std::string& path, const std::string& bytes) {
    const std::string directory = path.substr(0, path.rfind('/'));
    // Creates the folder part of the path, so names such as "packed/level.dat" work. A failed
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(File_CreateDirectory(directory.c_str()));
    // The stream closes when the function returns, so the bytes are in the file before the test
    // reads it.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}
}  // namespace

void PlatformWorld::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_oldDirectory = cwd;
    if (const char* h = std::getenv("HOME")) {
        // Tells an unset HOME from an empty one, so TearDown can restore either.
        m_hadHome = true;
        m_oldHome = h;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/qx_platform_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    ASSERT_EQ(mkdir((root + "/home").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root + "/work").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root + "/work/assets").c_str(), 0777), 0);
    setenv("HOME", (root + "/home").c_str(), 1);
    ASSERT_EQ(chdir((root + "/work").c_str()), 0);
    // Comes after HOME and the directory have changed, since paths cached by an earlier test would
    // lead into its deleted folder.
    LoadSave_ForgetCachedPaths();
    LoadSave_SetProjectName("PlatformGame");
    LoadSave_SetSandboxEnabled(true);
    SetDefaultAssetsDir();
    savePrefix = root + "/home/.config/PlatformGame//";
    bundle = root + "/work/assets/";
    Builtin_FreeTable();
    OSServices_RegisterBuiltins();
    PlatformExtras_RegisterBuiltins();
    TextureScale_RegisterBuiltins();
    reports.Reset();
}

void PlatformWorld::TearDown() {
    Builtin_FreeTable();
    LoadSave_ForgetCachedPaths();
    LoadSave_SetProjectName(nullptr);
    // Leaves the working directory before the folder containing it is removed.
    ASSERT_EQ(chdir(m_oldDirectory.c_str()), 0);
    if (m_hadHome) setenv("HOME", m_oldHome.c_str(), 1);
    else unsetenv("HOME");
    File_RemoveDirectory(root.c_str());
}

void PlatformWorld::WriteSaveFile(const std::string& name, const std::string& bytes) { WriteFile(savePrefix + name, bytes); }
void PlatformWorld::WriteBundleFile(const std::string& name, const std::string& bytes) { WriteFile(bundle + name, bytes); }

// Returns what the command writes to standard output, without its trailing newlines. The exit
// status is ignored, so a failing command usually shows as an empty string.
std::string ShellOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char piece[4096];
    size_t n = 0;
    while ((n = std::fread(piece, 1, sizeof piece, pipe)) > 0) out.append(piece, n);
    pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Nothing is special to the shell inside single quotes except the quote itself, so each one closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
