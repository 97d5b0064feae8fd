// libFuzzer target: one input read as a saved-game stream, from a fixed and
// from a wrap buffer, in a game of two objects, three variables and two
// rooms; whatever was read is released again. The reader must never crash,
// leak, read outside the buffer or allocate what a damaged count claims.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Object/Object_Class.h"
#include "Files/Option/Options.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/SavedGame.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"

namespace {

DummyConsole s_silent;

// The game the seeds were saved from: objects 0 and 1, the names hp, name
// and items (3 globals), rooms 0 and 1.
void MakeGame() {
    Object_InitMap();
    for (int32_t index : {0, 1}) Object_TableInsert(new CObject(index));
    Object_SetCount(2);
    Variable_InitTables(3, 3);
    for (const char* name : {"hp", "name", "items"}) Variable_Instance_Find(name);
    Variable_SetCounts(3, 3, 0);
    Layer_InitPools();
    Room_SetDefinitionCount(2);
    Room_SetDefinition(0, new CRoom());
    Room_SetDefinition(1, new CRoom());
}

void ReadStream(std::vector<uint8_t>& bytes, int type) {
    IBuffer buffer(bytes.data(), static_cast<int>(bytes.size()), type, 1, false);
    SavedGame saved;
    SavedGame_Read(&buffer, &saved);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MarkMainThread();
    g_RunnerConsole = &s_silent;
    g_TraceConsole = &s_silent;
    g_Headless = true;
    SuppressErrors = true;
    Variable_BuiltIn_Init();
    MakeGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ReadStream(bytes, BUFFER_FIXED);
    ReadStream(bytes, BUFFER_WRAP);
    return 0;
}
