#include "RoomTestEnv.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RuntimeError.h"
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

namespace {

CaptureConsole* s_console = nullptr;
DummyConsole s_quiet;

class RoomEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        MarkMainThread();
        g_Headless = true;
        g_RunnerConsole = &s_quiet;
        g_TraceConsole = &s_quiet;
        Variable_BuiltIn_Init();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new RoomEnvironment);

std::string KindWord(const CLayerElement* e) {
    switch (e->m_type) {
    case LAYER_ELEMENT_BACKGROUND: return "background";
    case LAYER_ELEMENT_INSTANCE:
        return "instance:" + std::to_string(static_cast<const CLayerInstanceElement*>(e)->m_instanceId);
    case LAYER_ELEMENT_OLD_TILEMAP: {
        const RoomTileList* tiles = static_cast<const CLayerOldTilemapElement*>(e)->m_tiles;
        return "oldtiles:" + std::to_string(tiles != nullptr ? tiles->count : 0);
    }
    case LAYER_ELEMENT_SPRITE: return "sprite:" + std::string(e->m_name ? e->m_name : "");
    case LAYER_ELEMENT_TILEMAP: return "tilemap";
    case LAYER_ELEMENT_PARTICLE_SYSTEM: return "particles:" + std::string(e->m_name ? e->m_name : "");
    case LAYER_ELEMENT_TILE: return "tile:" + std::to_string(static_cast<const CLayerTileElement*>(e)->m_index);
    case LAYER_ELEMENT_SEQUENCE: return "sequence:" + std::string(e->m_name ? e->m_name : "");
    case LAYER_ELEMENT_TEXT: return "text:" + std::string(e->m_name ? e->m_name : "");
    default: return "kind" + std::to_string(e->m_type);
    }
}

}  // namespace

std::vector<std::string> LayerNames(CRoom* room) {
    std::vector<std::string> names;
    for (CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next)
        names.push_back(std::string(layer->m_name ? layer->m_name : "(dynamic)") + "@" + std::to_string(layer->m_depth));
    return names;
}

std::vector<std::string> ElementList(const CLayer* layer) {
    std::vector<std::string> list;
    for (const CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) list.push_back(KindWord(e));
    return list;
}

bool RoomTest::Load(const std::vector<uint8_t>& file) {
    Room_Free();
    Script_Free();
    FreeGameData();
    ObjectLists_Free();
    Object_FreeAll();
    Builtin_FreeTable();
    FatalAbort = false;
    PendingRoom = PENDING_ROOM_NONE;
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
    Error_SetCodeLoaded(false);
    return loaded;
}

void RoomTest::TearDown() {
    Room_Free();
    Script_Free();
    ObjectLists_Free();
    Object_FreeAll();
    FreeGameData();
    Builtin_FreeTable();
    PendingRoom = PENDING_ROOM_NONE;
    g_RunnerConsole = &s_quiet;
}
