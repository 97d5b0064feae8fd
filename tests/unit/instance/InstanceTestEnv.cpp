#include "InstanceTestEnv.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "QuoxelCommandLine.h"
#include "tests/support/CaptureConsole.h"

std::vector<std::string> g_TestLog;

namespace {

CaptureConsole* s_console = nullptr;
DummyConsole s_quiet;

class InstanceEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        g_Headless = true;
        g_RunnerConsole = &s_quiet;
        g_TraceConsole = &s_quiet;
        Variable_BuiltIn_Init();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new InstanceEnvironment);

void F_TestLog(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    std::string line = std::string(Object_GetName(Current_Event_Object)) + " " + std::to_string(Current_Event_Type) +
                       " " + std::to_string(Current_Event_Number) + " self=" +
                       std::to_string(IsInstanceObject(ObjectOf(self)) ? self->i_id : -1);
    if (argc > 0) line += " " + std::string(Arg_GetString(args, 0));
    g_TestLog.push_back(line);
}

} // namespace

int32_t ObjectIndex(const char* name) { return Object_FindByName(name); }

bool InstanceTest::Load(const std::vector<uint8_t>& file) {
    Script_Free();
    FreeGameData();
    ObjectLists_Free();
    Object_FreeAll();
    Builtin_FreeTable();
    Builtin_Register("test_log", F_TestLog, -1);
    FatalAbort = false;
    PendingRoom = PENDING_ROOM_NONE;
    g_TestLog.clear();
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
        ObjectLists_Build();
    }
    // Reports are shown and the dispatch goes on, as in a game whose
    // errors do not end it.
    Error_SetCodeLoaded(false);
    return loaded;
}

void InstanceTest::TearDown() {
    Script_Free();
    ObjectLists_Free();
    Object_FreeAll();
    FreeGameData();
    Builtin_FreeTable();
    PendingRoom = PENDING_ROOM_NONE;
    g_RunnerConsole = &s_quiet;
}
