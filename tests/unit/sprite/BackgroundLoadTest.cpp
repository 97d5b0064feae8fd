// The BGND chunk: records of both versions, empty slots, name lookup, the
// tileset facts tilemaps read, and records that reach outside the file.
#include "Files/Background/Background.h"
#include "Files/Sprite/Sprite.h"
#include "tests/unit/sprite/GameImageBuilder.h"

#include <gtest/gtest.h>

namespace {

// Builds a small game image in memory, with background records and an offset table over them, and
// loads it through Background_Load. Record appends one record and returns its offset; Load writes
// the chunk last, installs the image and passes the bytes from the chunk to the end. Loaded
// backgrounds point into the image's bytes, so nothing may be appended while they are in use.
class BackgroundLoadTest : public ::testing::Test {
protected:
    // The table goes before the image, since its backgrounds hold addresses inside those bytes.
    void TearDown() override {
        Background_Free();
        UninstallImage();
    }
    // A record: name, flags, entry, version and, above version 1, the tileset.
    uint32_t Record(const char* name, uint32_t entry, uint32_t version, const std::vector<uint32_t>& tileset = {}) {
        const uint32_t text = image.Text(name);
        const uint32_t at = image.Words({text, 1, 0, 1, entry, version});
        image.Words(tileset);
        return at;
    }
    bool Load(const std::vector<uint32_t>& offsets) {
        const uint32_t chunk = image.Word(static_cast<uint32_t>(offsets.size()));
        image.Words(offsets);
        // Installed after the last append: growing the vector can move its bytes and leave
        // GameImage pointing at the old ones.
        image.Install();
        return Background_Load(image.bytes.data() + chunk, static_cast<uint32_t>(image.bytes.size() - chunk));
    }
    Image image;
};

TEST_F(BackgroundLoadTest, RecordsOfBothVersionsAndEmptySlots) {
    const uint32_t entry = image.Entry(5);
    // untrimmed size 48 x 32 (bytes 16..19 of the entry)
    image.bytes[entry + 16] = 48, image.bytes[entry + 18] = 32;
    const uint32_t old = Record("bg_old", entry, 1);
    // 16 x 8 tiles, separators 2 and 1, 3 columns, 2 frames of 3 tiles, 100 ms a frame.
    const uint32_t tiles = Record("ts_tiles", 0, 2, {16, 8, 2, 1, 3, 2, 3, 77, 100000, 0, 0, 1, 2, 3, 4, 5});
    // Offset 0 leaves slot 1 empty; the slot still counts, so the tileset keeps index 2.
    ASSERT_TRUE(Load({old, 0, tiles}));

    ASSERT_EQ(Background_Count(), 3);
    const CBackground* a = Background_Get(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 48);
    EXPECT_EQ(a->height, 32);
    EXPECT_TRUE(a->transparent);
    EXPECT_TRUE(a->preload);
    EXPECT_EQ(a->tileWidth, 0);
    EXPECT_EQ(a->spriteIndex, -1);
    EXPECT_EQ(a->GetTexture(), reinterpret_cast<intptr_t>(image.bytes.data() + entry));

    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(7), "<undefined>");

    const CBackground* t = Background_Get(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 0);  // no page entry
    EXPECT_EQ(t->GetTexture(), -1);
    EXPECT_EQ(t->tileHorizontalSeparator, 2);
    EXPECT_EQ(t->tileVerticalSeparator, 1);
    EXPECT_EQ(t->tileColumns, 3);
    EXPECT_EQ(t->spriteIndex, 77);
    TilesetInfo info;
    ASSERT_TRUE(Tileset_GetInfo(2, &info));
    EXPECT_EQ(info.tileWidth, 16);
    EXPECT_EQ(info.tileHeight, 8);
    EXPECT_EQ(info.frameCount, 2);
    EXPECT_EQ(info.tileCount, 3);
    EXPECT_EQ(info.frameTimeMicros, 100000);
    // The frames table follows ten header words and holds 2 x 3 = 6 entries, so entry 5 is its
    // last.
    EXPECT_EQ(ReadU32LE(t->frames + 4 * 5), 5u);
    EXPECT_FALSE(Tileset_GetInfo(1, &info));

    EXPECT_EQ(Background_Find("ts_tiles"), 2);
    EXPECT_EQ(Background_Find("TS_TILES"), -1);
    // The placeholder returned for empty slots is not a name that can be found.
    EXPECT_EQ(Background_Find("<undefined>"), -1);
}

// Each case spoils one field: 1000 x 1000 four-byte frame entries need 4,000,000 bytes, 0xFFFFFFFF
// is -1 as a signed count, and the last entry offset lies far past the image.
TEST_F(BackgroundLoadTest, RecordsReachingOutsideTheFileFailTheLoad) {
    struct Case {
        const char* name;
        std::vector<uint32_t> tileset;
        uint32_t entry;
    } cases[] = {
        {"frames table longer than the file", {16, 16, 0, 0, 1, 1000, 1000, 0, 0, 0}, 0},
        {"negative tile count", {16, 16, 0, 0, 1, 1, 0xFFFFFFFFu, 0, 0, 0}, 0},
        {"entry outside the file", {}, 0x7FFFFFF0u},
    };
    for (const Case& c : cases) {
        image = Image();
        const uint32_t record = Record("bad", c.entry, c.tileset.empty() ? 1 : 2, c.tileset);
        EXPECT_FALSE(Load({record})) << c.name;
        EXPECT_EQ(Background_Count(), 0) << c.name;
    }
}

}  // namespace
