/*
 * Turns a game's assembler text into a game file in memory and hands it to the runner's own
 * loader, so scripts can run without a window. BenchGame_Start has to come first, since loading
 * allocates from the memory manager it initialises. Inputs are set by name after the load, which
 * runs Variable_Global_Init.
 */
#include "bench/support/BenchGame.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/Code_Variable.h"
#include "Files/Code/RValueArray.h"
#include "Files/Runner/GameFile.h"
#include "Files/Script/Script_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include "Files/Option/Options.h"
#include "tools/gamebuild/SectionRegistry.h"

void BenchGame_Start() {
    MemoryManager::Init();
    MarkMainThread();
    g_Headless = true;
    Variable_BuiltIn_Init();
}

bool BenchGame_Load(const char* tool, const std::string& source) {
    gamebuild::Game game;
    try {
        gamebuild::CompileFile(source, game);
        game.Finish();
    } catch (const gamebuild::Error& e) {
        std::fprintf(stderr, "%s: %s\n", tool, e.what());
        return false;
    }
    const std::vector<uint8_t>& bytes = game.GameFileBytes();
    // The loader gets its own copy, since bytes does not outlive this function. One spare byte is
    // allocated, but the loader is told the real size.
    auto* image = static_cast<uint8_t*>(MemoryManager::Alloc(bytes.size() + 1, __FILE__, __LINE__, true));
    std::memcpy(image, bytes.data(), bytes.size());
    GameFile_Prepass(image, static_cast<uint32_t>(bytes.size()));
    if (!GameFile_ProcessChunks(image, static_cast<uint32_t>(bytes.size()))) {
        std::fprintf(stderr, "%s: %s does not load\n", tool, source.c_str());
        return false;
    }
    Variable_Global_Init();
    return Script_Prepare();
}

void BenchGame_SetGlobal(const char* name, RValue value) {
    Variable_Global_Set(Variable_FindOrAddSlotId(name), NO_INDEX, &value);
    RValue_Free(&value);
}
