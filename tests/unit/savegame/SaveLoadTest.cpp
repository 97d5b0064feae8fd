// Saving the game into a buffer and loading it back: the state comes back
// as it was saved whatever changed in between, the stream holds the values
// in the documented order, and a load is queued for the next frame.
#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputVirtualKeys.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Runner/GameFile.h"
#include "Files/Variable/Variable_GameScore.h"
#include "Files/Variable/Variable_Global.h"
#include "SaveGameTestEnv.h"

namespace {

// Everything a saved game holds, changed.
void ChangeEverything(CInstance* knight) {
    knight->SetPosition(99, 98);
    knight->SetAlarm(3, -1);
    knight->AddRealAt(kHp, 1);
    knight->AddStringAt(kName, "squire");
    delete knight->pPath;
    knight->pPath = nullptr;
    CInstance* other = InstanceIdMap_Find(100002);
    Run_Room->RemoveInstance(other, true, true, true);
    Run_Room->AddInstance(Object_FindByName("obj_b"), 1, 1);
    Layer_Destroy(Run_Room, Layer_FindByName(Run_Room, "Deco")->m_id);
    RValue global;
    RValue_InitReal(&global, 42);
    Variable_Global_Set(kHp, NO_INDEX, &global);
    Variable_Global_MarkDefined(kItems);
    g_GameScore.score = 0;
    g_GameScore.lives = 1;
    g_GameScore.health = 1;
    g_GameScore.captionScore = SharedString_Create("Changed: ");
    PendingRoom = 1;
    Room_TransitionKind = 4;
    IO_CursorSprite = -1;
    Run_DrawnFrameCount = 99;
    GameId = 7;
    g_CameraManager.GetCamera(0)->m_viewX = 1;
    g_CameraManager.CreateCamera();
    g_VirtualKeys[3].flags = 0;
    g_VirtualKeys[9].flags = VIRTUAL_KEY_IN_USE;
    CRoom* two = Room_GetLive(1);
    Room_SetLive(1, nullptr);
    two->Free();
    delete two;
}

TEST_F(SaveGameTest, SavingChangingAndLoadingGivesBackTheSavedState) {
    const int32_t buffer = NewBuffer();
    ASSERT_TRUE(Run_SaveGame(buffer));
    const std::string saved = State();
    ChangeEverything(knight);
    ASSERT_NE(State(), saved);
    ASSERT_TRUE(Run_QueueLoadGameBuffer(buffer));
    // Nothing happens before the next frame's load.
    EXPECT_EQ(g_GameScore.score, 0);
    EXPECT_TRUE(Run_ProcessQueuedLoad());
    EXPECT_EQ(State(), saved);
    // The queue was emptied: the next frame loads nothing.
    EXPECT_FALSE(Run_ProcessQueuedLoad());
}

TEST_F(SaveGameTest, TheStreamStartsWithTheRunStateInItsOrder) {
    g_GameScore.captionLives = SharedString_Create("L:");
    Room_TransitionKind = 5;
    PendingRoom = 1;
    const std::vector<uint8_t> bytes = SavedBytes();
    ASSERT_GE(bytes.size(), 73u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0x54, 0x03, 0x00, 0x00}));
    const struct {
        size_t offset;
        int32_t value;
        const char* field;
    } fields[] = {
        {4, 1234, "game id"}, {8, 0, "room"},          {12, 1, "pending room"},  {16, 5, "transition kind"},
        {20, 10, "score"},    {24, 1, "show score"},   {28, 0, "score written"}, {33, 3, "lives"},
        {37, 0, "show lives"},
        // After the lives caption "L:" and its zero: health (8 bytes), show health, an empty caption.
        {52, 0, "show health"}, {57, 2, "cursor sprite"}, {61, 40, "drawn frames"}, {65, 1, "draw enabled"},
        {69, 3, "global count"},
    };
    for (const auto& f : fields) EXPECT_EQ(S32At(bytes, f.offset), f.value) << f.field;
    EXPECT_EQ(bytes[32], 0) << "an empty score caption is its terminating zero";
    EXPECT_EQ(bytes[56], 0) << "an empty health caption";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 41)), "L:");
    double health;
    std::memcpy(&health, bytes.data() + 44, 8);
    EXPECT_EQ(health, 55.5);
}

TEST_F(SaveGameTest, ALoadIsQueuedForTheNextFrameAndTheLastBufferOfAFrameWins) {
    const int32_t first = NewBuffer();
    Run_SaveGame(first);
    g_GameScore.score = 20;
    const int32_t second = NewBuffer();
    Run_SaveGame(second);
    g_GameScore.score = 30;
    EXPECT_TRUE(Run_QueueLoadGameBuffer(first));
    EXPECT_TRUE(Run_QueueLoadGameBuffer(second));
    EXPECT_EQ(g_GameScore.score, 30);
    EXPECT_TRUE(Run_ProcessQueuedLoad());
    EXPECT_EQ(g_GameScore.score, 20);
    // The position stands at the end of the stream; the load reads from the start.
    EXPECT_GT(Buffer_Get(first)->m_Position, 0);
    EXPECT_TRUE(Run_QueueLoadGameBuffer(first));
    EXPECT_TRUE(Run_ProcessQueuedLoad());
    EXPECT_EQ(g_GameScore.score, 10);
}

TEST_F(SaveGameTest, AMissingBufferSavesNothingAndQueuesNothing) {
    EXPECT_FALSE(Run_SaveGame(4000));
    EXPECT_FALSE(Run_QueueLoadGameBuffer(4000));
    EXPECT_EQ(output, "WARNING: No buffer available for 4000\n");
    EXPECT_FALSE(Run_ProcessQueuedLoad());
}

TEST_F(SaveGameTest, ABufferDeletedBeforeTheFrameLoadsNothing) {
    const int32_t buffer = NewBuffer();
    Run_SaveGame(buffer);
    g_GameScore.score = 77;
    Run_QueueLoadGameBuffer(buffer);
    Buffer_Free(buffer);
    EXPECT_FALSE(Run_ProcessQueuedLoad());
    EXPECT_EQ(g_GameScore.score, 77);
}

TEST_F(SaveGameTest, ARoomWithAPhysicsWorldIsReportedAndSavedAllTheSame) {
    const std::vector<uint8_t> plain = SavedBytes();
    Run_Room->m_physicsWorld = true;
    const std::vector<uint8_t> withWorld = SavedBytes();
    EXPECT_NE(output.find("ERROR: game_save unavailable for rooms using physics"), std::string::npos) << output;
    EXPECT_EQ(withWorld, plain);
}

TEST_F(SaveGameTest, AStreamSavedInAnotherRoomMakesThatRoomCurrent) {
    const std::vector<uint8_t> bytes = SavedBytes();
    // The game moved on to rm_two: rm_one is gone, rm_two is current.
    CRoom* one = Room_GetLive(0);
    one->Free();
    delete one;
    Room_SetLive(0, nullptr);
    Run_Room = Room_GetLive(1);
    Run_RoomIndex = 1;
    ASSERT_TRUE(LoadBytes(bytes));
    EXPECT_EQ(Run_RoomIndex, 0);
    ASSERT_NE(Run_Room, nullptr);
    EXPECT_EQ(Run_Room, Room_GetLive(0));
    EXPECT_STREQ(Run_Room->m_caption, "first");
    EXPECT_EQ(InstanceIdMap_Find(100001)->i_x, 15);
    // rm_two is persistent and not current: its instance stays out of the map.
    EXPECT_EQ(InstanceIdMap_Find(100050), nullptr);
    EXPECT_EQ(Room_GetLive(1)->m_Active.m_Count, 1);
}

TEST_F(SaveGameTest, ARoomComesBackAsItsSectionHoldsIt) {
    Run_Room->m_views[0].viewX = 10.75f;
    CLayer* deco = Layer_FindByName(Run_Room, "Deco");
    ASSERT_NE(deco, nullptr);
    int32_t texts = 0;
    for (CLayerElement* e = deco->m_firstElement; e != nullptr; e = e->m_next) {
        if (e->m_type == LAYER_ELEMENT_SPRITE) static_cast<CLayerSpriteElement*>(e)->m_imageIndex = 3;
        if (e->m_type == LAYER_ELEMENT_TEXT) ++texts;
    }
    ASSERT_EQ(texts, 1);
    ASSERT_TRUE(LoadBytes(SavedBytes()));
    // Views keep whole numbers; a sprite element starts from its first image;
    // text elements are not saved.
    EXPECT_EQ(Run_Room->m_views[0].viewX, 10.0f);
    deco = Layer_FindByName(Run_Room, "Deco");
    ASSERT_NE(deco, nullptr);
    std::vector<int32_t> kinds;
    for (CLayerElement* e = deco->m_firstElement; e != nullptr; e = e->m_next) {
        kinds.push_back(e->m_type);
        if (e->m_type == LAYER_ELEMENT_SPRITE) {
            EXPECT_EQ(static_cast<CLayerSpriteElement*>(e)->m_imageIndex, 0.0f);
        }
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_TILE}));
    // The tilemap's cells come back in their order, from a lookup of its
    // layer, and the elements have ids the room finds them by.
    CLayer* ground = Layer_FindByName(Run_Room, "Ground");
    ASSERT_NE(ground, nullptr);
    auto* tilemap = static_cast<CLayerTilemapElement*>(ground->m_firstElement);
    ASSERT_EQ(tilemap->m_type, LAYER_ELEMENT_TILEMAP);
    EXPECT_EQ(std::vector<uint32_t>(tilemap->m_cells, tilemap->m_cells + 6), (std::vector<uint32_t>{7, 7, 7, 7, 1, 2}));
    EXPECT_EQ(Layer_FindElement(Run_Room, tilemap->m_id, nullptr), tilemap);
}

}  // namespace
