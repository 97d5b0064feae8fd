// Sprites, page entries, texture pages and embedded images written by the
// builder's sections and read back by the runner's loader.
#include "Files/Animation/SkeletonModel.h"
#include "Files/Sprite/EmbeddedImage.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "GameFileTestEnv.h"

#include <string>
#include <vector>

namespace {

using SpriteChunks = GameFileTest;

const char* const kGame = R"(
[texture]
external = 64 32
[texture]
external = 128 128
group_page = 2

[sprite spr_versioned]
size = 16 8
origin = 8 4
bbox = 1 2 9 3
bbox_mode = 2
speed = 15 1
frame = 1 0 0 16 8
frame = none
frame = 0 32 16 9 2 3 4
mask = "#.......#" ".#......."
mask = "........." "........#"

[sprite spr_legacy]
layout = legacy
size = 4 4
frame = 0 4 4 4 4

[sprite spr_counted]
layout = legacy_counted
size = 2 2
frame = 1 0 0 2 2
frame = 1 2 0 2 2

[embedded qx_fallbacktexture]
frame = 0 0 0 8 8
)";

TEST_F(SpriteChunks, BuilderSpritesLoadWithTheirFramesAndMasks) {
    ASSERT_TRUE(Load(std::string(kGame))) << output;
    ASSERT_EQ(Sprite_Count(), 3);
    const CSprite* s = Sprite_Get(Sprite_Find("spr_versioned"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 16);
    EXPECT_EQ(s->xOrigin, 8);
    EXPECT_FLOAT_EQ(s->bbox.left, 1);
    EXPECT_FLOAT_EQ(s->bbox.top, 2);
    EXPECT_FLOAT_EQ(s->bbox.right, 9);
    EXPECT_FLOAT_EQ(s->bbox.bottom, 3);
    EXPECT_FLOAT_EQ(s->playbackSpeed, 15);
    EXPECT_EQ(s->playbackSpeedType, 1);
    ASSERT_EQ(s->frameCount, 3);
    EXPECT_EQ(s->GetFrameTPE(1), nullptr);
    const TPE* trimmed = s->GetFrameTPE(2);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->x, 32);
    EXPECT_EQ(trimmed->width, 9);
    EXPECT_EQ(trimmed->xOffset, 3);
    EXPECT_EQ(trimmed->yOffset, 4);
    EXPECT_EQ(trimmed->untrimmedWidth, 16);
    // Two masks for three frames: one mask serves every frame.
    EXPECT_FALSE(s->separateMasks);
    EXPECT_TRUE(s->MaskPixel(1, 2, s->GetMask(2)));
    EXPECT_TRUE(s->MaskPixel(9, 2, s->GetMask(2)));
    EXPECT_FALSE(s->MaskPixel(9, 3, s->GetMask(2)));
    EXPECT_TRUE(s->MaskPixel(2, 3, s->GetMask(0)));

    const CSprite* legacy = Sprite_Get(Sprite_Find("spr_legacy"));
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->frameCount, 1);
    EXPECT_FLOAT_EQ(legacy->bbox.right, 3);
    EXPECT_EQ(legacy->GetFrameTPE(0)->x, 4);
    EXPECT_EQ(Sprite_Get(Sprite_Find("spr_counted"))->frameCount, 2);

    const EmbeddedImage* fallback = EmbeddedImages_Fallback();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->entry->width, 8);
}

TEST_F(SpriteChunks, AFrameListReachingPastTheFileFailsTheLoad) {
    std::vector<uint8_t> file = BuildGame("[sprite s]\nsize = 2 2\nlayout = legacy_counted\nframe = 0 0 0 2 2\n"
                                          "[texture]\nexternal = 2 2\n");
    // The frame count follows the marker 0 at 0x3C of the record.
    const size_t chunk = ChunkData(file, "SPRT");
    const uint32_t record = FileU32(file, chunk + 4);
    SetFileU32(file, record + 0x3C, 0x10000000);
    EXPECT_FALSE(Load(file));
    EXPECT_NE(output.find("sprite 0: frames or masks outside the file"), std::string::npos) << output;
}

TEST_F(SpriteChunks, EmbeddedPagesCarryTheirBytesAndPNGSize) {
    const std::string png = std::string(QX_SOURCE_DIR) + "/tests/unit/image/fixtures/rgba8.png";
    const std::vector<uint8_t> file =
        BuildGame("[texture]\nexternal = 64 32\ngroup_page = 3\n[texture]\nfile = \"" + png + "\"\n");
    const size_t chunk = ChunkData(file, "TXTR");
    ASSERT_EQ(FileU32(file, chunk), 2u);
    const uint32_t external = FileU32(file, chunk + 4);
    EXPECT_EQ(FileU32(file, external + 8), 0u);    // no data
    EXPECT_EQ(FileU32(file, external + 12), 64u);
    EXPECT_EQ(FileU32(file, external + 20), 3u);   // page in group
    EXPECT_EQ(FileU32(file, external + 24), 0u);   // no data offset
    const uint32_t embedded = FileU32(file, chunk + 8);
    EXPECT_EQ(FileU32(file, embedded + 12), 7u);
    EXPECT_EQ(FileU32(file, embedded + 16), 5u);
    const uint32_t size = FileU32(file, embedded + 8);
    const uint32_t data = FileU32(file, embedded + 24);
    ASSERT_EQ(size, 365u);
    EXPECT_EQ(file[data], 0x89);
    EXPECT_EQ(file[data + 1], 'P');
    EXPECT_TRUE(Load(file)) << output;
}

// A skeleton sprite written from the stickman fixture's texts (stored
// scrambled: the JSON's keys are not in the file) loads as a skeleton
// sprite with its model, its atlas page the texture of its frame; a
// single-image record gives its one page the record's size; versions from 4
// leave it a skeleton sprite without a model and print the error lines.
TEST_F(SpriteChunks, SkeletonSpritesCarryTheirTextsScrambled) {
    const std::string json = std::string(QX_SOURCE_DIR) + "/tests/unit/animation/fixture/stickman.json";
    const auto source = [&](int version) {
        return "[texture]\nexternal = 64 64\n[texture]\nexternal = 32 32\n[sprite spr_man]\ncollision = 3\n"
               "frame = 1 0 0 32 32\nskeleton = \"" + json + "\"\nskeleton_version = " + std::to_string(version) + "\n";
    };
    const std::vector<uint8_t> file = BuildGame(source(2));
    const std::string bytes(file.begin(), file.end());
    EXPECT_EQ(bytes.find("\"bones\""), std::string::npos);
    EXPECT_EQ(bytes.find("stickman.png"), std::string::npos);
    ASSERT_TRUE(Load(file)) << output;
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, SPRITE_SKELETON);
    EXPECT_EQ(sprite->frameCount, INT32_MAX);
    EXPECT_EQ(sprite->collisionKind, COLLISION_SKELETON);
    ASSERT_NE(sprite->skeletonModel, nullptr);
    ASSERT_TRUE(sprite->skeletonModel->IsValid());
    EXPECT_EQ(sprite->skeletonModel->skeletonData->animations.size(), 2u);
    EXPECT_EQ(sprite->skeletonModel->GetNumAtlasPages(), 1);
    // The page's texture is the frame's texture page (the second), whatever
    // id the loader gave it; no frame list of the sprite holds the entry.
    EXPECT_EQ(sprite->pageEntries, nullptr);
    const CSkeletonModel* model = sprite->skeletonModel;
    EXPECT_EQ(model->GetAtlasPageTexture(0),
              static_cast<const SkeletonPageTexture*>(model->atlas->pages[0].rendererObject)->entry->textureId);
    EXPECT_GE(model->GetAtlasPageTexture(0), 0);
    // The page takes the size of its texture page (32 x 32): the torso's
    // region (0, 0, 20 x 40 in the atlas) reaches past it in v.
    EXPECT_EQ(sprite->skeletonModel->atlas->pages[0].width, 32);
    EXPECT_EQ(output.find("Spine Error Detected"), std::string::npos) << output;
    // A single-image record (version 1) carries the page image beside the
    // e2e copy of the texts (a 64 x 64 PNG, as its header says): the model
    // takes that size for its one page and, the image bytes being left
    // unread, no texture.
    const std::string single = std::string(QX_SOURCE_DIR) + "/tests/e2e/skeleton/cases/stickman.json";
    ASSERT_TRUE(Load(BuildGame("[sprite spr_man]\ncollision = 3\nskeleton = \"" + single + "\"\nskeleton_version = 1\n")))
        << output;
    const CSprite* oneImage = Sprite_Get(0);
    ASSERT_NE(oneImage, nullptr);
    EXPECT_EQ(oneImage->kind, SPRITE_SKELETON);
    EXPECT_EQ(oneImage->frameCount, INT32_MAX);
    ASSERT_NE(oneImage->skeletonModel, nullptr);
    ASSERT_TRUE(oneImage->skeletonModel->IsValid());
    ASSERT_EQ(oneImage->skeletonModel->GetNumAtlasPages(), 1);
    EXPECT_EQ(oneImage->skeletonModel->atlas->pages[0].width, 64);
    EXPECT_EQ(oneImage->skeletonModel->atlas->pages[0].height, 64);
    EXPECT_EQ(oneImage->skeletonModel->GetAtlasPageTexture(0), -1);
    EXPECT_EQ(output.find("Spine Error Detected"), std::string::npos) << output;
    const std::string bangs(77, '!');
    for (const int version : {4}) {
        ASSERT_TRUE(Load(BuildGame(source(version)))) << output;
        const CSprite* broken = Sprite_Get(0);
        ASSERT_NE(broken, nullptr);
        EXPECT_EQ(broken->kind, SPRITE_SKELETON) << version;
        EXPECT_EQ(broken->frameCount, INT32_MAX) << version;
        EXPECT_TRUE(broken->skeletonModel == nullptr || !broken->skeletonModel->IsValid()) << version;
        const std::string lines = bangs + "\n" + bangs + "\nSpine Error Detected: spr_man - ";
        EXPECT_NE(output.find(lines), std::string::npos) << version << output;
        EXPECT_NE(output.find("\n" + bangs + "\n" + bangs + "\n"), output.rfind(bangs + "\n" + bangs + "\nSpine")) << output;
    }
}

}  // namespace
