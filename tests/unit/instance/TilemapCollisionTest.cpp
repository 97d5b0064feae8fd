// Tilemap collision tests over a map of the room being played, made by hand
// on a loaded game's tileset: a 16 x 8 per-pixel image of two 8 x 8 tiles
// whose second tile is solid in its left half only, and an animation table
// of two frames. The map lies at (32, 0), two cells wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/TilemapCollision.h"
#include "Files/Run/Run.h"
#include "Files/Support/Support_DSList.h"
#include "Files/Support/Support_DSTables.h"
#include "InstanceTestEnv.h"
#include "Platform/MemoryManager.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/InstanceWorld.h"

namespace {

// Tile 1 shows image tile 1 at frame 0 and nothing at frame 1; tile 2 the
// other way round.
const char* const kTilesetGame = R"(
[sprite spr_tiles]
size = 16 8
frame = none
mask = "........####...." "........####...." "........####...." "........####...." "........####...." "........####...." "........####...." "........####...."
[sprite spr_probe]
size = 2 2
collision = 0
frame = none
mask = "##" "##"
[sprite spr_bare]
size = 16 8
frame = none
[background ts_tiles]
tile = 8 8
columns = 2
frames_per_tile = 2
tile_count = 3
tiles = 0 0 1 0 0 1
sprite = 0
[object probe]
sprite = 1
)";

std::string g_tilemapReports;

class TilemapCollision : public InstanceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(Load(kTilesetGame)) << output;
        world = new InstanceWorld(true);
        layer = Layer_Create(Run_Room, 0, "tiles");
        map = Layer_NewTilemapElement();
        map->m_tilesetIndex = 0;
        map->m_x = 32;
        map->m_width = 2;
        map->m_height = 1;
        map->m_cells = static_cast<uint32_t*>(MemoryManager::Alloc(2 * sizeof(uint32_t), __FILE__, __LINE__, true));
        map->m_cells[0] = 1;
        map->m_cells[1] = 2;
        id = Layer_AddElement(Run_Room, layer, map, true);
        savedHook = ErrorHook_Installed();
        g_tilemapReports.clear();
        ErrorHook_Install([](const char* text) { g_tilemapReports += text; });
    }
    void TearDown() override {
        ErrorHook_Install(savedHook);
        delete world;
        InstanceTest::TearDown();
    }
    InstanceWorld* world = nullptr;
    CLayer* layer = nullptr;
    CLayerTilemapElement* map = nullptr;
    int32_t id = -1;
    ErrorHookFunction savedHook = nullptr;
};

// Without `precise` a per-pixel tile collides as its whole cell; the point
// test has no such choice.
TEST_F(TilemapCollision, PerPixelTilesAreWholeCellsWhenNotPrecise) {
    struct Case {
        const char* name;
        bool (*test)(int32_t, bool, float, float, float, float);
        float x1, y1, x2, y2;
        bool precise, whole;
    } cases[] = {
        {"rectangle over the solid half", Tilemap_CollisionRect, 33, 1, 35, 3, true, true},
        {"rectangle over the clear half", Tilemap_CollisionRect, 37, 1, 39, 3, false, true},
        {"rectangle given right to left", Tilemap_CollisionRect, 39, 3, 37, 1, false, true},
        {"ellipse over the clear half", Tilemap_CollisionEllipse, 37, 1, 40, 4, false, true},
        {"ellipse over the solid half", Tilemap_CollisionEllipse, 32, 1, 35, 4, true, true},
        {"line in the clear half", Tilemap_CollisionLine, 37, 2, 39, 2, false, true},
        {"line through both halves, right to left", Tilemap_CollisionLine, 39, 2, 33, 5, true, true},
        {"rectangle left of the map", Tilemap_CollisionRect, 20, 1, 31, 3, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.test(id, true, c.x1, c.y1, c.x2, c.y2), c.precise) << c.name;
        EXPECT_EQ(c.test(id, false, c.x1, c.y1, c.x2, c.y2), c.whole) << c.name;
    }
    EXPECT_TRUE(Tilemap_PointPlace(id, 33.5f, 2.5f));
    EXPECT_FALSE(Tilemap_PointPlace(id, 37.5f, 2.5f));
    EXPECT_FALSE(Tilemap_PointPlace(id, 31.5f, 2.5f)) << "one pixel left of the map";
    EXPECT_TRUE(g_tilemapReports.empty()) << g_tilemapReports;
}

// The frame truncates; a frame the table does not have, an index beyond the
// tileset and an index masked away show nothing.
TEST_F(TilemapCollision, CellsShowTheirTileAtTheMapsFrame) {
    struct Case {
        float frame;
        uint32_t first, second, mask;
        bool firstHit, secondHit;
    } cases[] = {
        {0, 1, 2, 0x7FFFFFFF, true, false},
        {1.75f, 1, 2, 0x7FFFFFFF, false, true},
        {2, 1, 2, 0x7FFFFFFF, false, false},
        {0, 3, 0x7FFFF, 0x7FFFFFFF, false, false},
        {0, 0x10000000, 0x80000, 0x7FFFFFFF, false, false},
        {0, 1, 1, 0x7FFFFFFE, false, false},
        {0, 0x10000001, 0x80001, 0x7FFFFFFF, true, true},
    };
    for (const Case& c : cases) {
        map->m_frame = c.frame;
        map->m_cells[0] = c.first, map->m_cells[1] = c.second, map->m_mask = c.mask;
        const std::string name = std::to_string(c.first) + " " + std::to_string(c.second);
        // A mirrored tile shows its solid half on the right.
        const float solidX = (c.first & 0x10000000) != 0 ? 38.5f : 33.5f;
        EXPECT_EQ(Tilemap_PointPlace(id, solidX, 2.5f), c.firstHit) << name;
        EXPECT_EQ(Tilemap_PointPlace(id, 41.5f, 2.5f), c.secondHit) << name;
        EXPECT_EQ(Tilemap_CollisionRect(id, true, 32, 0, 48, 8), c.firstHit || c.secondHit) << name;
        EXPECT_EQ(Tilemap_CollisionRect(id, false, 32, 0, 48, 8), c.firstHit || c.secondHit) << name;
    }
}

TEST_F(TilemapCollision, InstancePlaceLeavesTheInstanceAsItWas) {
    CInstance* probe = world->AddInstance(100001, ObjectIndex("probe"));
    probe->SetPosition(100, 100);
    probe->ComputeBoundingBox(false);
    const std::vector<float> box(probe->i_bbox, probe->i_bbox + 4);
    // The box probe over each half of the first tile, and the second tile
    // showing nothing at frame 0.
    EXPECT_TRUE(Tilemap_InstancePlace(probe, id, true, 34, 3));
    EXPECT_FALSE(Tilemap_InstancePlace(probe, id, true, 37, 3));
    EXPECT_FALSE(Tilemap_InstancePlace(probe, id, true, 42, 3));
    // Without `precise` the box rule holds: the probe in the clear half meets the cell.
    EXPECT_TRUE(Tilemap_InstancePlace(probe, id, false, 37, 3));
    EXPECT_EQ(probe->i_x, 100);
    EXPECT_EQ(probe->i_y, 100);
    EXPECT_EQ(std::vector<float>(probe->i_bbox, probe->i_bbox + 4), box);
}

// A tileset that is not there is reported by name; one whose sprite is
// missing or has no masks meets nothing without a report.
TEST_F(TilemapCollision, MissingTilesetsAndSprites) {
    CInstance* probe = world->AddInstance(100001, ObjectIndex("probe"));
    map->m_tilesetIndex = 5;
    const struct {
        bool hit;
        const char* message;
    } reports[] = {
        {Tilemap_PointPlace(id, 33, 3), "Tilemap_PointPlace() - could not find tileset for this map"},
        {Tilemap_CollisionRect(id, true, 33, 1, 35, 3),
         "Tilemap_CollisionRect() - could not find tileset for this map"},
        {Tilemap_CollisionEllipse(id, true, 33, 1, 35, 3),
         "Tilemap_CollisionRect() - could not find tileset for this map"},
        {Tilemap_CollisionLine(id, true, 33, 1, 35, 3),
         "Tilemap_CollisionLine() - could not find tileset for this map"},
        {Tilemap_InstancePlace(probe, id, true, 33, 1),
         "Tilemap_InstancePlace() - could not find tileset for this map"},
    };
    std::string expected;
    for (const auto& r : reports) {
        EXPECT_FALSE(r.hit) << r.message;
        expected += r.message;
    }
    EXPECT_EQ(g_tilemapReports, expected);

    g_tilemapReports.clear();
    map->m_tilesetIndex = 0;
    for (int32_t sprite : {-1, 1000, 2, 1}) {
        // Sprite 2 has no masks; sprite 1 has, but is not per pixel: whole
        // cells again.
        Background_Get(0)->spriteIndex = sprite;
        const bool hit = sprite == 1;
        EXPECT_EQ(Tilemap_PointPlace(id, 37.5f, 2.5f), hit) << sprite;
        EXPECT_EQ(Tilemap_CollisionRect(id, true, 37, 1, 39, 3), hit) << sprite;
        EXPECT_EQ(Tilemap_InstancePlace(probe, id, true, 37, 3), hit) << sprite;
    }
    EXPECT_TRUE(g_tilemapReports.empty()) << g_tilemapReports;
}

// A list form's hits keep the order of the target's parts, tilemaps among
// instances, or come nearest first (a tilemap at its element's position).
TEST_F(TilemapCollision, ListFormsKeepTheTargetsOrderAcrossTilemapsAndInstances) {
    CInstance* left = world->AddInstance(100001, ObjectIndex("probe"));
    CInstance* right = world->AddInstance(100002, ObjectIndex("probe"));
    left->SetPosition(0, 0);
    right->SetPosition(60, 0);
    auto ref = [](uint32_t kind, int32_t index) {
        RValue v;
        RValue_InitRef(&v, kind, index);
        return v;
    };
    auto number = [](double d) {
        RValue v;
        RValue_InitReal(&v, d);
        return v;
    };
    RValue target;
    RValue_NewArray(&target);
    const RValue parts[] = {ref(REFKIND_INSTANCE, left->i_id), ref(REFKIND_TILEMAP, 999), ref(REFKIND_TILEMAP, id),
                            ref(REFKIND_INSTANCE, right->i_id)};
    for (int32_t i = 0; i < 4; ++i) Array_WriteSlot(&target, &parts[i], nullptr, i);
    // The centre (50, 4) is nearest the right probe (60, 0), then the map (32, 0).
    const struct {
        bool ordered;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"instance 100001", "tilemap", "instance 100002"}},
        {true, {"instance 100002", "tilemap", "instance 100001"}},
    };
    for (const auto& c : cases) {
        RValue none[1];
        RValue list = CallBuiltinNamed("ds_list_create", 0, none);
        RValue args[] = {number(0), number(0), number(100), number(8), target,
                         number(0), number(0), list,      number(c.ordered ? 1 : 0)};
        const RValue count = CallBuiltinNamed("collision_rectangle_list", 9, args);
        EXPECT_EQ(count.real, 3) << c.ordered;
        std::vector<std::string> entries;
        CDS_List* l = DS_GetList(RValue_IsRef(&list) ? RValue_RefIndexOf(&list) : static_cast<int32_t>(list.real));
        ASSERT_NE(l, nullptr);
        for (int32_t i = 0; i < l->count; ++i) {
            const RValue* e = &l->items[i];
            if (RValue_RefKindOf(e) == REFKIND_TILEMAP && RValue_RefIndexOf(e) == id) entries.push_back("tilemap");
            else entries.push_back("instance " + std::to_string(RValue_RefIndexOf(e)));
        }
        EXPECT_EQ(entries, c.expected) << c.ordered;
    }
    RValue_Free(&target);
    EXPECT_TRUE(g_tilemapReports.empty()) << g_tilemapReports;
}

}  // namespace
