// SPRT records of every layout, read in place from a game image made here.
#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Load.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "GameImageBuilder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The common head of a record: name, size 16 x 8, box stored as left 1,
// right 6, bottom 3, top 2, flags, bbox mode 2, precise, origin (4, 5).
std::vector<uint32_t> Head(uint32_t name, int32_t marker) {
    // The marker is the last of these fifteen words, so a test's own words follow straight after
    // it. A marker of -1 announces a versioned record, 0 puts the frame count in the next word,
    // and a positive value is itself the frame count.
    return {name, 16, 8, 1, 6, 3, 2, 1, 0, 1, 2, 1, 4, 5, static_cast<uint32_t>(marker)};
}

// Tests append entries, names and records to the image, list the record offsets with Chunk, and
// then call Load. Everything has to be appended before Load, which installs the image.
class SpriteLoad : public ::testing::Test {
protected:
    void TearDown() override {
        // The sprites are emptied first because they refer to data inside the image, which is
        // uninstalled next. The damage flag is global and would otherwise reach the following
        // test.
        Sprite_Init();
        UninstallImage();
        GameFile_ClearDamage();
    }

    // Installs the image and reads the SPRT chunk that starts at `chunk`.
    bool Load(uint32_t chunk) {
        // Install comes first because the next line uses GameImage and GameImageSize, which
        // describe the installed image.
        image.Install();
        // The size passed is all that remains of the file after the chunk's start, not the exact
        // length of the record list.
        return Sprite_Load(GameImage + chunk, GameImageSize - chunk, GameImage);
    }

    // Writes the number of records followed by their offsets, and returns where the number was
    // put. An offset of 0 makes an empty slot.
    uint32_t Chunk(const std::vector<uint32_t>& records) {
        const uint32_t at = image.Word(static_cast<uint32_t>(records.size()));
        image.Words(records);
        return at;
    }

    // Has to outlive the loaded sprites, which read their entries and masks from it.
    Image image;
};

TEST_F(SpriteLoad, LegacyRecordWithItsFrameCountAsTheMarker) {
    // The argument becomes the entry's x, which lets the checks tell which entry a frame got.
    const uint32_t e0 = image.Entry(10), e1 = image.Entry(11);
    const uint32_t name = image.Text("spr_legacy");
    std::vector<uint32_t> record = Head(name, 3);
    record.insert(record.end(), {e0, 0, e1, 0});  // three frames, the second without an entry; no masks
    const uint32_t at = image.Words(record);
    ASSERT_TRUE(Load(Chunk({at})));
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->frameCount, 3);
    EXPECT_EQ(sprite->GetFrameTPE(0)->x, 10);
    EXPECT_EQ(sprite->GetFrameTPE(1), nullptr);
    EXPECT_EQ(sprite->GetFrameTPE(2)->x, 11);
    EXPECT_EQ(sprite->kind, SPRITE_BITMAP);
    // This layout carries no speed, so the sprite keeps the 30 that a new CSprite starts with.
    EXPECT_FLOAT_EQ(sprite->playbackSpeed, 30.0f);
    EXPECT_FLOAT_EQ(sprite->bbox.left, 1);
    // The record stores bottom before top (3, then 2), so reading the words in the usual order
    // would swap the two.
    EXPECT_FLOAT_EQ(sprite->bbox.top, 2);
    EXPECT_FLOAT_EQ(sprite->bbox.right, 6);
    EXPECT_FLOAT_EQ(sprite->bbox.bottom, 3);
    EXPECT_EQ(sprite->xOrigin, 4);
    EXPECT_EQ(sprite->yOrigin, 5);
    EXPECT_EQ(sprite->bboxMode, 2);
    EXPECT_FALSE(sprite->smooth);
    EXPECT_TRUE(sprite->fromGameFile);
    EXPECT_EQ(sprite->GetMask(0), nullptr);
    EXPECT_STREQ(Sprite_GetName(0), "spr_legacy");
    EXPECT_EQ(Sprite_Find("spr_legacy"), 0);
    // Farthest corner from (4, 5) in 16 x 8: (12, 5) -> 13.
    EXPECT_EQ(sprite->radius, 13);
}

TEST_F(SpriteLoad, LegacyRecordWithMarkerZeroReadsTheCountAfterIt) {
    const uint32_t e0 = image.Entry(7);
    std::vector<uint32_t> record = Head(image.Text("a"), 0);
    // One frame, its entry, then a mask count of 0.
    record.insert(record.end(), {1, e0, 0});
    ASSERT_TRUE(Load(Chunk({image.Words(record)})));
    EXPECT_EQ(Sprite_Get(0)->frameCount, 1);
    EXPECT_EQ(Sprite_Get(0)->GetFrameTPE(0)->x, 7);
}

// The versioned layout puts the bitmap payload after the fields its version has.
TEST_F(SpriteLoad, VersionedPayloadFollowsTheFieldsOfItsVersion) {
    const uint32_t e0 = image.Entry(42);
    const float speed = 12.5f;
    uint32_t speedBits;
    // Records are made of 32-bit words, so the float is copied bit for bit; a conversion would
    // store 12.
    std::memcpy(&speedBits, &speed, 4);
    std::vector<uint32_t> records;
    // Each version adds one word before the payload. For version 3 the words after the marker are
    // 3, 0, the speed, 1, 0, 0, and then 1, e0, 0. A loader that skipped too few would take one of
    // the zeros as the frame count, and the check for 1 would fail.
    for (uint32_t version : {1u, 2u, 3u}) {
        std::vector<uint32_t> record = Head(image.Text(("v" + std::to_string(version)).c_str()), -1);
        record.insert(record.end(), {version, 0, speedBits, 1});
        if (version >= 2) record.push_back(0);  // no sequence
        if (version >= 3) record.push_back(0);  // no nine-slice
        record.insert(record.end(), {1, e0, 0});
        records.push_back(image.Words(record));
    }
    ASSERT_TRUE(Load(Chunk(records)));
    for (int i = 0; i < 3; ++i) {
        const CSprite* sprite = Sprite_Get(i);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->frameCount, 1) << "version " << i + 1;
        EXPECT_EQ(sprite->GetFrameTPE(0)->x, 42) << "version " << i + 1;
        EXPECT_FLOAT_EQ(sprite->playbackSpeed, 12.5f);
        EXPECT_EQ(sprite->playbackSpeedType, 1);
    }
    // The index follows the position in the record list, so the second record is sprite 1.
    EXPECT_EQ(Sprite_Find("v2"), 1);
}

TEST_F(SpriteLoad, MasksAreSeparateOnlyWhenThereIsOneAFrame) {
    // Box 1..6 by 2..3: one byte a row, two bytes a mask.
    const uint32_t e = image.Entry(0);
    std::vector<uint32_t> separate = Head(image.Text("separate"), 2);
    // Two entries, two masks, then the mask bytes. The word is stored low byte first, so mask 0 is
    // 11 11 and mask 1 is 22 22.
    separate.insert(separate.end(), {e, e, 2, 0x22221111});
    std::vector<uint32_t> shared = Head(image.Text("shared"), 4);
    // Four frames with a single mask, 33 33; the upper two bytes only fill up the word.
    shared.insert(shared.end(), {e, e, e, e, 1, 0x00003333});
    const uint32_t a = image.Words(separate), b = image.Words(shared);
    // The zero offset leaves sprite 1 undefined without moving the next record, which stays at
    // index 2.
    ASSERT_TRUE(Load(Chunk({a, 0, b})));
    const CSprite* one = Sprite_Get(0);
    EXPECT_TRUE(one->separateMasks);
    EXPECT_EQ(one->GetMask(0)[0], 0x11);
    EXPECT_EQ(one->GetMask(1)[0], 0x22);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    const CSprite* other = Sprite_Get(2);
    EXPECT_FALSE(other->separateMasks);
    // Frame 3 has no mask of its own and gets the shared one.
    EXPECT_EQ(other->GetMask(3)[0], 0x33);
    // Mask bit 7 of row 0 is box pixel (1, 2).
    EXPECT_FALSE(other->MaskPixel(1, 2, other->GetMask(0)));
    // 0x33 is 00110011, so columns 1 and 2 are clear and columns 3 and 4 are solid.
    EXPECT_TRUE(other->MaskPixel(3, 2, other->GetMask(0)));
}

// One way to spoil a record, written as the words that end the file.
struct DamageCase {
    const char* name;
    std::vector<uint32_t> tail;  // words after the head of a legacy record with marker 0
    uint32_t chunkCount;          // 0: one record
};

TEST_F(SpriteLoad, RecordsReachingOutsideTheFileFailTheLoad) {
    // Each row breaks a single rule. 0xFFFFFFFF is -1 as a signed count, offset 5 is not a
    // multiple of 4, and 50000 masks of two bytes need 100000 bytes. {0} ends before the mask
    // count, and {2, 4} promises two entries but holds one word. The row with 5000 has an intact
    // empty record and fails on the list, which would need 20000 bytes.
    const DamageCase cases[] = {
        {"FrameCountBeyondTheFile", {1000000}, 0},
        {"NegativeFrameCount", {0xFFFFFFFF}, 0},
        {"EntryOutsideTheFile", {1, 0x7FFFFFF0, 0}, 0},
        {"EntryAtAnOddOffset", {1, 5, 0}, 0},
        {"MasksBeyondTheFile", {0, 50000}, 0},
        {"MaskCountCutOff", {0}, 0},
        {"RecordListBeyondTheChunk", {0, 0}, 5000},
        {"EntryListCutOff", {2, 4}, 0},
    };
    for (const DamageCase& c : cases) {
        // The record comes last, so that anything it reads past its end is
        // outside the file.
        image = Image();
        const uint32_t chunk = image.Word(c.chunkCount ? c.chunkCount : 1);
        // Holds the place of the record's offset, which is not known until the record has been
        // written at the end.
        const uint32_t slot = image.Word(0);
        image.Entry(0);
        std::vector<uint32_t> record = Head(image.Text("x"), 0);
        record.insert(record.end(), c.tail.begin(), c.tail.end());
        const uint32_t at = image.Words(record);
        // Fills in the reserved word byte by byte, lowest first, to match how the image stores
        // words.
        for (int i = 0; i < 4; ++i) image.bytes[slot + i] = static_cast<uint8_t>(at >> (8 * i));
        EXPECT_FALSE(Load(chunk)) << c.name;
        EXPECT_TRUE(GameFile_IsDamaged()) << c.name;
        // Without this, a later case could pass the damage check on the flag left by an earlier
        // one.
        GameFile_ClearDamage();
    }
}

TEST_F(SpriteLoad, ZeroFramesLoadAsAnEmptySprite) {
    std::vector<uint32_t> record = Head(image.Text("empty"), 0);
    record.insert(record.end(), {0, 0});
    ASSERT_TRUE(Load(Chunk({image.Words(record)})));
    // A record without frames still makes a sprite, unlike a zero offset in the list.
    EXPECT_EQ(Sprite_Get(0)->frameCount, 0);
    EXPECT_EQ(Sprite_Get(0)->GetFrameTPE(0), nullptr);
}

// Works without the fixture or an image, so it empties the table itself before and after.
TEST(SpriteTable, RunTimeSpritesAreNamedAfterTheirIndexAndCanBeDeletedOnce) {
    Sprite_Init();
    const int32_t first = Sprite_New();
    const int32_t second = Sprite_New();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_STREQ(Sprite_GetName(1), "__newsprite1");
    EXPECT_EQ(Sprite_Find("__newsprite1"), 1);
    EXPECT_EQ(Sprite_Get(1)->index, 1);
    // Deleting empties the slot but does not shorten the table: the count stays 2 while one sprite
    // is loaded, so other indices remain valid. The name is also gone from the lookup.
    EXPECT_TRUE(Sprite_Delete(1));
    EXPECT_FALSE(Sprite_Delete(1));
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(Sprite_CountLoaded(), 1);
    EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(-1), "<undefined>");
    float w, h, ox, oy;
    EXPECT_TRUE(Sprite_GetMetrics(0, &w, &h, &ox, &oy));
    // A deleted sprite has no metrics, so the return value must be checked before the outputs are
    // used.
    EXPECT_FALSE(Sprite_GetMetrics(1, &w, &h, &ox, &oy));
    Sprite_Init();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
}

}  // namespace
