#include "LoadedGameTest.h"

#include <cstring>
#include <memory>

#include "Files/Code/Code_Method.h"
#include "Files/Code/JSObject.h"
#include "Files/Code/NativeClass.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/StructInit.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/RunnerTestEnv.h"

namespace {

std::unique_ptr<CaptureConsole> s_console;

}  // namespace

void LoadedGameTest::FreeGame() {
    // What points into the game image goes before the image.
    if (m_options.rooms) Room_Free();
    Sequence_FreeAll();
    // The shared prototypes (each with its toString) and the native classes'
    // file their properties under the game's variable ids, which go with it.
    // The runner's release between games forgets them as well, so that the
    // next game makes them afresh under its own ids.
    JS_ResetObjectPrototype();
    JS_ResetInstancePrototype();
    Method_ResetPrototype();
    Struct_ResetPrototype();
    NativeClass_ResetPrototypes();
    Script_Free();
    if (m_options.objects) {
        ObjectLists_Free();
        Object_FreeAll();
    }
    FreeGameData();
    Builtin_FreeTable();
}

bool LoadedGameTest::Load(const std::vector<uint8_t>& file) {
    FreeGame();
    for (const auto& [name, routine] : builtins) Builtin_Register(name, routine, -1);
    FatalAbort = false;
    PendingRoom = PENDING_ROOM_NONE;
    // The last error is an earlier game's until this one raises its own.
    Error_SetLastText(nullptr);
    output.clear();
    s_console = std::make_unique<CaptureConsole>(&output);
    g_RunnerConsole = s_console.get();
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(file.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(image, file.data(), file.size());
    GameFile_Prepass(image, static_cast<uint32_t>(file.size()));
    bool loaded = GameFile_ProcessChunks(image, static_cast<uint32_t>(file.size()));
    if (loaded) {
        Variable_Global_Init();
        loaded = Script_Prepare();
        if (m_options.objects) ObjectLists_Build();
    }
    if (m_options.showErrors) Error_SetCodeLoaded(false);
    return loaded;
}

void LoadedGameTest::TearDown() {
    FreeGame();
    PendingRoom = PENDING_ROOM_NONE;
    g_RunnerConsole = QuietConsole();
}
