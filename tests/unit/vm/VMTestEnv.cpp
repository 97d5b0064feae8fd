#include "VMTestEnv.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include "tests/support/CaptureConsole.h"
#include "tools/gamebuild/SectionRegistry.h"

namespace {

CaptureConsole* s_console = nullptr;
DummyConsole s_quiet;

class VMEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        g_Headless = true;
        g_RunnerConsole = &s_quiet;
        g_TraceConsole = &s_quiet;
        Variable_BuiltIn_Init();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new VMEnvironment);

} // namespace

bool VMTest::Load(const std::vector<uint8_t>& file) {
    // A test may load a second game: free the first one's scripts as the
    // runner does between passes.
    Script_Free();
    FreeGameData();
    Builtin_FreeTable();
    for (const auto& [name, routine] : builtins) Builtin_Register(name, routine, -1);
    FatalAbort = false;
    PendingRoom = -1;
    output.clear();
    delete s_console;
    s_console = new CaptureConsole(&output);
    g_RunnerConsole = s_console;
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(file.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(image, file.data(), file.size());
    GameFile_Prepass(image, static_cast<uint32_t>(file.size()));
    bool loaded = GameFile_ProcessChunks(image, static_cast<uint32_t>(file.size()));
    if (loaded) {
        Variable_Global_Init();
        loaded = Script_Prepare();
    }
    return loaded;
}

RValue VMTest::Run(const char* script) {
    RValue result;
    RValue_InitUndefined(&result);
    auto* global = reinterpret_cast<CInstance*>(GlobalObject);
    EXPECT_TRUE(Script_Run(Script_FindIdByName(script), global, global, 0, &result, nullptr)) << script;
    return result;
}

void VMTest::TearDown() {
    Script_Free();
    FreeGameData();
    Builtin_FreeTable();
    g_RunnerConsole = &s_quiet;
}
