// Assets added at run time are found by name at once, even when a lookup
// has already indexed the names: each table that grows tells the index.
#include <cstdint>
#include <string>

#include "Files/Function/AssetLookup.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite.h"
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

}  // namespace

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
