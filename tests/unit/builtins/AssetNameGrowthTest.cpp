// Assets added or deleted at run time are found by name, or no longer, at
// once, even when a lookup has already indexed the names: each table that
// grows or empties a slot tells the index.
#include <cstdint>
#include <string>

#include "Files/Function/AssetLookup.h"
#include "Files/Font/FontTable.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/TimeLine/TimeLine.h"
#include "tests/support/LoadedGameTest.h"

namespace {

class AssetNameGrowthTest : public LoadedGameTest {
protected:
    AssetNameGrowthTest() : LoadedGameTest({.objects = true, .rooms = true, .showErrors = true}) {}
};

const char* const kGrowingGame = R"(
[object obj_a]
[path pth_a]
point = 0, 0
point = 10, 0
[timeline tl_a]
[room rm_a]
)";

struct AssetGrowth {
    const char* what;
    int32_t (*add)();        // adds one asset and answers its index
    const char* namePrefix;  // the added asset's name is the prefix and its index
    int32_t kind;
};

const AssetGrowth kAssetGrowths[] = {
    {"path_add", Path_Add, "__newpath", ASSET_PATH},
    {"timeline_add", TimeLine_Add, "__newtimeline", ASSET_TIMELINE},
    {"room_add", Room_Add, "__newroom", ASSET_ROOM},
};

// Each kind's asset 0 shares its name with a room, which is searched after
// every one of these kinds.
const char* const kShrinkingGame = R"(
[texture]
external = 8 8
[sprite twin_spr]
frame = 0 0 0 8 8
[path twin_pth]
point = 0, 0
point = 10, 0
[font twin_fnt]
[timeline twin_tl]
[room twin_spr]
[room twin_pth]
[room twin_fnt]
[room twin_tl]
)";

struct AssetDeletion {
    const char* name;
    bool (*remove)(int32_t index);
    int32_t kind;
    int32_t room;  // the room of the same name
};

const AssetDeletion kAssetDeletions[] = {
    {"twin_spr", Sprite_Delete, ASSET_SPRITE, 0},
    {"twin_pth", Path_Delete, ASSET_PATH, 1},
    {"twin_fnt", Font_Delete, ASSET_FONT, 2},
    {"twin_tl", TimeLine_Delete, ASSET_TIMELINE, 3},
};

}  // namespace

TEST_F(AssetNameGrowthTest, AnAssetDeletedAfterALookupGivesItsNameToTheNextKind) {
    for (const AssetDeletion& deletion : kAssetDeletions) {
        SCOPED_TRACE(deletion.name);
        ASSERT_TRUE(Load(kShrinkingGame)) << output;
        int kind = -1;
        EXPECT_EQ(Asset_GetIndex(deletion.name, &kind), 0);
        EXPECT_EQ(kind, deletion.kind);
        ASSERT_TRUE(deletion.remove(0));
        kind = -1;
        EXPECT_EQ(Asset_GetIndex(deletion.name, &kind), deletion.room);
        EXPECT_EQ(kind, ASSET_ROOM);
    }
}

TEST_F(AssetNameGrowthTest, AnAssetAddedAfterALookupIsFoundByItsName) {
    for (const AssetGrowth& growth : kAssetGrowths) {
        SCOPED_TRACE(growth.what);
        ASSERT_TRUE(Load(kGrowingGame)) << output;
        int kind = -1;
        // A lookup before the table grows: the names are indexed by now.
        EXPECT_EQ(Asset_GetIndex("obj_a", &kind), 0);
        const int32_t added = growth.add();
        ASSERT_GE(added, 0);
        const std::string name = growth.namePrefix + std::to_string(added);
        kind = -1;
        EXPECT_EQ(Asset_GetIndex(name.c_str(), &kind), added);
        EXPECT_EQ(kind, growth.kind);
        // The same once more: a second growth is seen as well.
        const int32_t next = growth.add();
        const std::string nextName = growth.namePrefix + std::to_string(next);
        kind = -1;
        EXPECT_EQ(Asset_GetIndex(nextName.c_str(), &kind), next);
        EXPECT_EQ(kind, growth.kind);
    }
}
