// Old tile elements: their records become blocks of 32 slots ready to draw
// when the element is activated, the blocks go back when it is deactivated,
// and a live room gets copies of its own (active already when the copied
// element had blocks).
#include "RoomTestEnv.h"

namespace {

// A definition with one layer holding one old-tilemap element of `count`
// records; record i is at (i, 2 * i) with sprite i and colour 0x80FF0000 + i.
struct OldTileRoom {
    CRoom room;
    CLayer* layer = nullptr;
    CLayerOldTilemapElement* element = nullptr;

    explicit OldTileRoom(int32_t count) {
        Layer_InitPools();
        layer = Layer_Create(&room, 0, "Legacy");
        element = Layer_NewOldTilemapElement();
        element->m_tiles = Layer_NewTileList(count);
        for (int32_t i = 0; i < count; ++i) {
            RoomTileRecord& r = element->m_tiles->records[i];
            r.x = static_cast<float>(i);
            r.y = static_cast<float>(2 * i);
            r.spriteIndex = i;
            r.colour = 0x80FF0000u + static_cast<uint32_t>(i);
        }
        Layer_AddElement(&room, layer, element, false);
    }
    ~OldTileRoom() { room.Free(); }
};

std::vector<int32_t> UsedPerBlock(const CLayerOldTilemapElement* e) {
    std::vector<int32_t> used;
    for (const TileBlock* b = e->m_firstBlock; b != nullptr; b = b->m_next) used.push_back(b->used);
    return used;
}

}  // namespace

TEST_F(RoomTest, OldTileRecordsFillBlocksOf32WhenActivated) {
    const struct {
        int32_t records;
        std::vector<int32_t> used;
    } cases[] = {{0, {}}, {1, {1}}, {32, {32}}, {33, {32, 1}}, {70, {32, 32, 6}}};
    for (const auto& c : cases) {
        OldTileRoom r(c.records);
        EXPECT_EQ(r.element->m_firstBlock, nullptr);
        Layer_ActivateElement(&r.room, r.layer, r.element);
        EXPECT_TRUE(r.element->m_active);
        EXPECT_EQ(r.element->m_tileCount, c.records);
        EXPECT_EQ(UsedPerBlock(r.element), c.used) << c.records << " records";
        EXPECT_EQ(r.element->m_blockCount, static_cast<int32_t>(c.used.size()));
        Layer_DeactivateElement(&r.room, r.element);
        EXPECT_EQ(r.element->m_firstBlock, nullptr);
        EXPECT_EQ(r.element->m_blockCount, 0);
    }
}

TEST_F(RoomTest, OldTileSlotsTakeTheRecordAndSplitItsColour) {
    OldTileRoom r(33);
    Layer_ActivateElement(&r.room, r.layer, r.element);
    ASSERT_EQ(UsedPerBlock(r.element), (std::vector<int32_t>{32, 1}));
    // The 33rd record is the first slot of the second block.
    const TileSlot& slot = r.element->m_lastBlock->slots[0];
    EXPECT_EQ(slot.tile.spriteIndex, 32);
    EXPECT_FLOAT_EQ(slot.tile.x, 32);
    EXPECT_FLOAT_EQ(slot.tile.y, 64);
    EXPECT_EQ(slot.blend, 0xFF0020);
    EXPECT_FLOAT_EQ(slot.alpha, 128.0f / 255.0f);
    EXPECT_TRUE(slot.visible);
}

TEST_F(RoomTest, LiveRoomsCopyOldTilesWithTheirBlocks) {
    OldTileRoom definition(40);
    // Inactive: only the records are copied, and the copy waits for the
    // room start to activate it.
    {
        CRoom live;
        live.CreateFromDefinition(&definition.room, false);
        CLayerElement* found = Layer_FindElement(&live, definition.element->m_id, nullptr);
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(found->m_type, LAYER_ELEMENT_OLD_TILEMAP);
        auto* copy = static_cast<CLayerOldTilemapElement*>(found);
        ASSERT_NE(copy->m_tiles, nullptr);
        EXPECT_NE(copy->m_tiles, definition.element->m_tiles);
        EXPECT_EQ(copy->m_tiles->count, 40);
        EXPECT_EQ(copy->m_tiles->records[39].spriteIndex, 39);
        EXPECT_FALSE(copy->m_active);
        EXPECT_EQ(copy->m_firstBlock, nullptr);
        live.Free();
    }
    // With blocks: the copy has blocks of its own and is active.
    Layer_ActivateElement(&definition.room, definition.layer, definition.element);
    CRoom live;
    live.CreateFromDefinition(&definition.room, false);
    EXPECT_EQ(ElementList(Layer_FindByName(&live, "Legacy")), (std::vector<std::string>{"oldtiles:40"}));
    auto* copy = static_cast<CLayerOldTilemapElement*>(Layer_FindElement(&live, definition.element->m_id, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->m_active);
    EXPECT_EQ(UsedPerBlock(copy), (std::vector<int32_t>{32, 8}));
    EXPECT_NE(copy->m_firstBlock, definition.element->m_firstBlock);
    EXPECT_EQ(copy->m_lastBlock->slots[7].tile.spriteIndex, 39);
    // Removing the copy leaves the definition's blocks alone.
    Layer_RemoveElement(&live, copy->m_id, false, true);
    EXPECT_EQ(UsedPerBlock(definition.element), (std::vector<int32_t>{32, 8}));
    live.Free();
}
