/*
 * Builds a small two-room game from a text definition, puts it into a known running state, and
 * gives tests the means to save it, load bytes back and print what is there. SetUp fills
 * process-wide state (live rooms, globals, score, cameras, virtual keys) and TearDown clears it,
 * so one test's changes do not reach the next. SavedBytes and LoadBytes move streams through
 * temporary script buffers. State turns the run state and live rooms into text, so a whole game is
 * compared as one string.
 */
#include "SaveGameTestEnv.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Variable/Variable_Global.h"
#include "tests/support/CaptureConsole.h"
#include "tests/support/RunnerTestEnv.h"

namespace {

// The initialiser runs during static initialisation, so the call is made before main starts any
// test.
const auto* const g_environment = AddRunnerTestEnvironment();

// The names under variables are listed in the order of kHp, kName and kItems. The explicit
// instance ids 100001 and 100002 are what tests look up in the instance map; they equal two of the
// variable ids in number only. The tilemap is 3 by 2 and so takes six cells, a run of four equal
// ones followed by two different ones.
const char* const kGame = R"(
[variables]
hp
name
items
[object obj_a]
[object obj_b]
solid = on
[room rm_one]
caption = "first"
layer = Things instances depth 0
instance = obj_a 10 20 id 100001
instance = obj_b 30 40 id 100002
layer = Deco assets depth 10
sprite = s1 1 5 6 scale 2 3
tile = 4 1 2 3 4 16 16
text = t1 0 1 2 "hello"
layer = Back background depth 100
background = 3 colour 0x80FFFFFF speed 2
layer = Ground tiles depth 50
tilemap = 0 3 2
cells = 7 7 7 7 1 2
[room rm_two]
persistent = on
width = 320
)";

// Wraps the call in a constructor so that a function-local static can run it once per process.
struct BufferSetUp {
    BufferSetUp() { InitBufferFunctions(); }
};

void Print(std::string& out, const RValue* value) {
    CaptureConsole console(&out);
    RValue_DebugPrint(&console, value);
}

// The stream keeps a layer's background, tilemap, sprite and tile elements
// by kind, each kind in its order, and instance elements not at all (the
// instances are put on their layers again): the elements are listed that
// way, and elements of other kinds not at all.
void PrintLayers(std::string& out, CRoom* room) {
    for (CLayer* layer = room->m_pFirstLayer; layer != nullptr; layer = layer->m_next) {
        out += "layer " + std::to_string(layer->m_id) + " " + (layer->m_name ? layer->m_name : "") + " depth " +
               std::to_string(layer->m_depth) + "\n";
        // Lines are gathered with their kind first, because the list order of a layer mixes kinds
        // and must be sorted before printing.
        std::vector<std::pair<int32_t, std::string>> elements;
        for (CLayerElement* e = layer->m_firstElement; e != nullptr; e = e->m_next) {
            std::string line = "  element " + std::to_string(e->m_type);
            if (e->m_type == LAYER_ELEMENT_TILEMAP) {
                auto* t = static_cast<CLayerTilemapElement*>(e);
                line += " " + std::to_string(t->m_width) + "x" + std::to_string(t->m_height);
                for (int32_t c = 0; c < t->m_width * t->m_height; ++c) line += " " + std::to_string(t->m_cells[c]);
            } else if (e->m_type == LAYER_ELEMENT_SPRITE) {
                auto* s = static_cast<CLayerSpriteElement*>(e);
                line += " sprite " + std::to_string(s->m_spriteIndex) + " at " + std::to_string(s->m_x) + "," +
                        std::to_string(s->m_y) + " scale " + std::to_string(s->m_xscale);
            } else if (e->m_type == LAYER_ELEMENT_BACKGROUND) {
                auto* b = static_cast<CLayerBackgroundElement*>(e);
                // An element without data prints its kind alone, so a background that lost its
                // data in a load still shows up as a difference.
                if (b->m_data) line += " sprite " + std::to_string(b->m_data->spriteIndex) + " alpha " +
                                       std::to_string(b->m_data->alpha);
            } else if (e->m_type == LAYER_ELEMENT_TILE) {
                auto* t = static_cast<CLayerTileElement*>(e);
                line += " tile " + std::to_string(t->m_index) + " source " + std::to_string(t->m_sourceX);
            } else if (e->m_type == LAYER_ELEMENT_INSTANCE) {
                line += " instance " + std::to_string(static_cast<CLayerInstanceElement*>(e)->m_instanceId);
            } else {
                // Leaving out the text element t1 matters: it would be printed before a save and
                // be absent after the load.
                continue;
            }
            elements.emplace_back(e->m_type, line + "\n");
        }
        // The sort has to be stable: two elements of one kind compare equal and keep their list
        // order, so a load that swapped two sprites would be noticed. Instance elements are the
        // exception and are ordered by their text, which makes their order on the layer
        // irrelevant.
        std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return a.first == LAYER_ELEMENT_INSTANCE && a.second < b.second;
        });
        for (const auto& element : elements) out += element.second;
    }
}

// Whether the box is up to date and in the collision index is the index's
// business, which a load rebuilds.
constexpr uint32_t kIndexFlags = INSTFLAG_BBOX_DIRTY | INSTFLAG_IN_COLLISION_TREE;

// The map check compares pointers, so a different instance registered under the same id also
// prints "no". That is the expected answer for kept, whose room is not current. A missing path
// record prints no line, which sets it apart from a record at position 0.
void PrintInstances(std::string& out, const CRoomInstanceList& list, const char* which) {
    for (CInstance* instance = list.m_pFirst; instance != nullptr; instance = instance->i_next) {
        out += std::string(which) + " instance, in map " + (InstanceIdMap_Find(instance->i_id) == instance ? "yes" : "no") +
               ", layer " + std::to_string(instance->i_layerid) + ", flags " + std::to_string(instance->m_Instflags & ~kIndexFlags) +
               "\n";
        CaptureConsole console(&out);
        instance->DebugDescribe(&console);
        if (instance->pPath != nullptr) out += "path position " + std::to_string(instance->pPath->i_pathposition) + "\n";
    }
}

}  // namespace

// Copies the bytes because offsets in the stream need not be aligned, such as 33 for the lives.
// There is no bounds check: the caller must know that offset + 4 fits, as with offset 69 in a
// stream of at least 73 bytes.
int32_t S32At(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

SaveGameTest::SaveGameTest() : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}) {
    // Static, so the buffer functions are set up by the first fixture constructed and not again
    // for later tests.
    static BufferSetUp buffers;
}

void SaveGameTest::SetUp() {
    // A fatal failure here makes googletest skip the test body but still run TearDown.
    ASSERT_TRUE(Load(kGame)) << output;
    IO_VirtualKeysCreate();
    // Few defined flags keep the streams small.
    const uint8_t defined[8] = {1, 0, 1, 0, 0, 0, 0, 0};
    Variable_Global_SetDefinedFlags(defined, 8);
    // The live table needs a slot for each defined room before Room_SetLive can fill slots 0 and
    // 1.
    Room_ResizeLive(Room_Count());
    auto* one = new CRoom();
    Room_SetLive(0, one);
    // Run_Room, Run_RoomIndex and live slot 0 must agree, otherwise State prints the room as
    // "lost".
    Run_Room = one;
    Run_RoomIndex = 0;
    one->CreateFromDefinition(Room_GetDefinition(0), true);
    one->ActivateLayerElements();
    auto* two = new CRoom();
    two->CreateFromDefinition(Room_GetDefinition(1), false);
    Room_SetLive(1, two);
    // A persistent room's instance waits outside the instance map.
    kept = Instance_Create(100050, Object_FindByName("obj_b"), false, 5, 6);
    // kept is made directly instead of through AddInstance, so adding it to the collector's roots
    // and to rm_two's active list is done by hand.
    GCRootContainer_Add(kept);
    two->m_Active.Append(kept);

    knight = InstanceIdMap_Find(100001);
    ASSERT_NE(knight, nullptr);
    // From here on the values differ from the definition (15,25 instead of 10,20), so a load that
    // merely rebuilt the room from its definition would not match the saved state.
    knight->SetPosition(15, 25);
    knight->SetAlarm(3, 12);
    knight->SetHSpeed(2.5f);
    knight->AddRealAt(kHp, 5);
    knight->AddStringAt(kName, "knight");
    // The array mixes a real and a string, so the stream has to carry a nested value of each kind.
    RValue items;
    RValue_InitArray(&items, Array_Create());
    RValue one1, two2;
    RValue_InitReal(&one1, 1);
    RValue_InitString(&two2, "two");
    Array_SetElement(&items, &one1, knight, 0);
    Array_SetElement(&items, &two2, knight, 1);
    knight->AddValueAt(kItems, &items);
    RValue_Free(&items);
    RValue_Free(&two2);
    // 0.25, like 2.5, 3.5 and 55.5 in this set-up, is exact in binary, so a round trip cannot
    // change it by rounding.
    knight->PathTimeline()->i_pathposition = 0.25f;
    resting = one->AddInstance(Object_FindByName("obj_a"), 7, 8);
    resting->Deactivate();
    // Applies the pending changes now, so that tests start with resting already deactivated.
    Run_ProcessDeferredChanges();

    RValue global;
    RValue_InitReal(&global, 3.5);
    Variable_Global_Set(kHp, NO_INDEX, &global);
    g_GameScore.score = 10;
    g_GameScore.lives = 3;
    g_GameScore.health = 55.5;
    g_GameScore.showScore = true;
    IO_CursorSprite = 2;
    Run_DrawnFrameCount = 40;
    GameId = 1234;
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->m_viewX = 64;
    g_VirtualKeys[3].flags = VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN;
    g_VirtualKeys[3].left = 10;
    g_VirtualKeys[3].keyCode = 65;
    // Drops messages from the set-up, since tests compare output exactly or search it for their
    // own warnings.
    output.clear();
}

void SaveGameTest::TearDown() {
    // The current room is forgotten before the live rooms are freed, so Run_Room does not point at
    // a freed room.
    Run_Room = nullptr;
    Run_RoomIndex = -1;
    Room_FreeLive();
    g_CameraManager.Clear();
    IO_VirtualKeysFree();
    Buffer_FreeAll();
    // Captions are released before the struct is overwritten, because the assignment below would
    // lose the only pointers to them here.
    for (SharedString* caption : {g_GameScore.captionScore, g_GameScore.captionLives, g_GameScore.captionHealth})
        if (caption != nullptr) SharedString_Release(caption);
    g_GameScore = GameScoreState();
    LoadedGameTest::TearDown();
}

int32_t SaveGameTest::NewBuffer() { return Buffer_Create(1024, BUFFER_GROW, 1); }

std::vector<uint8_t> SaveGameTest::SavedBytes() {
    const int32_t index = NewBuffer();
    EXPECT_TRUE(Run_SaveGame(index));
    IBuffer* buffer = Buffer_Get(index);
    // The write position of a fresh buffer is the stream's length once the save is done; the
    // buffer's size would include unused space. The bytes are copied out before the buffer is
    // freed.
    std::vector<uint8_t> bytes(buffer->m_pData, buffer->m_pData + buffer->m_Position);
    Buffer_Free(index);
    return bytes;
}

bool SaveGameTest::LoadBytes(const std::vector<uint8_t>& bytes) {
    // The buffer is exactly as long as the bytes, so a truncated stream really ends where it was
    // cut.
    const int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!bytes.empty()) std::memcpy(Buffer_Get(index)->m_pData, bytes.data(), bytes.size());
    EXPECT_TRUE(Run_QueueLoadGameBuffer(index));
    const bool loaded = Run_ProcessQueuedLoad();
    // Freed only after the load has run, since a queued buffer that is gone by then loads nothing.
    Buffer_Free(index);
    return loaded;
}

std::string SaveGameTest::State() {
    std::string out;
    out += "room " + std::to_string(Run_RoomIndex) + (Run_Room == Room_GetLive(Run_RoomIndex) ? " current" : " lost") +
           ", pending " + std::to_string(PendingRoom) + ", transition " + std::to_string(Room_TransitionKind) + "\n";
    const GameScoreState& game = g_GameScore;
    // std::to_string gives a double six decimals: 55.5 prints as 55.500000, and smaller
    // differences do not show.
    out += "score " + std::to_string(game.score) + " " + std::to_string(game.showScore) + " lives " +
           std::to_string(game.lives) + " health " + std::to_string(game.health) + " caption '" +
           SharedString_Text(game.captionScore) + "'\n";
    out += "cursor " + std::to_string(IO_CursorSprite) + ", drawn " + std::to_string(Run_DrawnFrameCount) + ", draw " +
           std::to_string(Run_DrawEnabled) + ", game id " + std::to_string(GameId) + ", last id " +
           std::to_string(Room_GetLastInstanceId()) + "\n";
    for (int32_t id : {kHp, kName, kItems}) {
        RValue value;
        // Starts as undefined so that there is a valid value to print and free whatever the lookup
        // does.
        RValue_InitUndefined(&value);
        Variable_Global_Get(id, NO_INDEX, &value, false, false);
        out += "global " + std::to_string(id) + " defined " + std::to_string(Variable_Global_IsDefined(id)) + " = ";
        Print(out, &value);
        out += "\n";
        RValue_Free(&value);
    }
    for (int32_t id = 0; id < g_CameraManager.Capacity(); ++id)
        if (CCamera* camera = g_CameraManager.GetCamera(id))
            out += "camera " + std::to_string(id) + " view x " + std::to_string(camera->m_viewX) + "\n";
    // An empty slot prints nothing, so a room that was freed changes the text by its absence.
    for (int32_t i = 0; i < Room_LiveCount(); ++i) {
        CRoom* room = Room_GetLive(i);
        if (room == nullptr) continue;
        out += "live room " + std::to_string(i) + " caption '" + (room->m_caption ? room->m_caption : "") + "' " +
               std::to_string(room->m_width) + "x" + std::to_string(room->m_height) + " persistent " +
               std::to_string(room->m_persistent) + "\n";
        PrintLayers(out, room);
        PrintInstances(out, room->m_Active, "active");
        PrintInstances(out, room->m_Deactive, "deactivated");
    }
    for (int32_t i = 0; i < VIRTUAL_KEY_COUNT; ++i) {
        const VirtualKey& key = g_VirtualKeys[i];
        // Keys are filtered by their flags, so leftover fields of an unused key do not count as a
        // difference.
        if (key.flags != 0)
            out += "key " + std::to_string(key.slot) + " flags " + std::to_string(key.flags) + " left " +
                   std::to_string(key.left) + " code " + std::to_string(key.keyCode) + "\n";
    }
    return out;
}
