/*
 * Carries a built game from bytes to a loaded state and back to a clean one. Load copies the file
 * into memory the runner holds as its image, then runs the prepass and the main pass with console
 * output redirected into the fixture's string. The directory fixture goes through files instead:
 * it moves the process into a temporary directory and lets RunnerLoadGame find the game there. The
 * runner's state is global, so set-up and tear-down reset it around each test.
 */
#include "GameFileTestEnv.h"

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/Option/Options.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include "tests/support/CaptureConsole.h"
#include "tools/gamebuild/SectionRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The runner console, and the trace console when tracing (else it is
// dropped), print into the sink for the scope.
class CapturedOutput {
public:
    CapturedOutput(std::string* sink, bool tracing)
        : m_runner(sink), m_trace(tracing ? sink : nullptr), m_oldTrace(g_TraceConsole) {
        g_TraceConsole = &m_trace;
    }
    // The body runs before the members are destroyed, so the global never points at a dead
    // m_trace.
    ~CapturedOutput() { g_TraceConsole = m_oldTrace; }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    RunnerConsoleCapture m_runner;
    CaptureConsole m_trace;
    tagIConsole* m_oldTrace;
};

} // namespace

namespace {

// Errors are printed, never shown in a dialog, and a fatal one from an
// earlier test does not silence the next.
void ResetRunnerState() {
    g_Headless = true;
    g_InAWindow = false;
    g_Wallpaper = false;
    g_PlatformStore = false;
    FatalAbort = false;
    PendingRoom = -1;
}

} // namespace

void GameFileTest::SetUp() {
    MarkMainThread();
    ResetRunnerState();
}

void GameFileTest::TearDown() {
    FreeGameData();
    Builtin_FreeTable();
    Option_SetDefaults();
    ResetRunnerState();
    // Has to follow ResetRunnerState, which turns headless mode on.
    g_Headless = false;
}

bool GameFileTest::Load(const std::vector<uint8_t>& file) {
    // Lets a test call Load repeatedly, as the old-header test does.
    FreeGameData();
    Builtin_FreeTable();
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(file.size() + 1, __FILE__, __LINE__, true));
    // An empty vector may have a null data(), which memcpy must not be given.
    if (!file.empty()) std::memcpy(image, file.data(), file.size());
    output.clear();
    CapturedOutput captured(&output, m_tracing);
    GameFile_Prepass(image, static_cast<uint32_t>(file.size()));
    return GameFile_ProcessChunks(image, static_cast<uint32_t>(file.size()));
}

void GameDirectoryTest::SetUp() {
    GameFileTest::SetUp();
    char pattern[] = "/tmp/quoxel-gamefile-test.XXXXXX";
    // mkdtemp writes the final name into the array, so it cannot be a string literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    m_oldDirectory = std::filesystem::current_path().string();
    std::filesystem::create_directories(root + "/assets");
    std::filesystem::create_directories(root + "/home");
    ASSERT_EQ(0, chdir(root.c_str()));
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    LoadSave_SetProjectName(nullptr);
    LoadSave_ForgetCachedPaths();
}

void GameDirectoryTest::TearDown() {
    GameFileTest::TearDown();
    // Leaves the directory before it is deleted.
    EXPECT_EQ(0, chdir(m_oldDirectory.c_str()));
    std::filesystem::remove_all(root);
    LoadSave_SetProjectName(nullptr);
    LoadSave_ForgetCachedPaths();
    MemoryManager::Free(g_GameName);
    // LoadNamed frees the old name first, so a stale pointer here would be freed twice.
    g_GameName = nullptr;
}

void GameDirectoryTest::WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    std::filesystem::path path = root + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void GameDirectoryTest::WriteFile(const std::string& relative, const std::string& text) {
    WriteFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void GameDirectoryTest::LoadNamed(const char* gameName) {
    MemoryManager::Free(g_GameName);
    g_GameName = MemoryManager_StrDup(gameName);
    output.clear();
    // Tracing is on here whether or not TraceToo was called.
    CapturedOutput captured(&output, true);
    RunnerLoadGame();
}
