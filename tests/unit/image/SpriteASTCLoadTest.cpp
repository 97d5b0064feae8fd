// Sprites made from ASTC texture files: the file is recognised by its first
// bytes and becomes one frame of the width and height its header gives
// (bytes 7-9 and 10-12, 24-bit little-endian), as an empty texture of that
// size whose blocks are never decoded. A sprite refilled this way starts
// empty; damaged headers and files shorter than their blocks are refused.
// The textures are made on a GL table that does nothing.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "ImageTestSupport.h"
#include "fuzz/support/NoDriverGL.h"

namespace {

// An ASTC file as its format lays it out: the magic 13 AB A1 5C, the block's
// three dimensions, then width, height and depth in three bytes each, low
// byte first, then `blocks` 16-byte blocks (their content is of no concern
// here).
Bytes ASTCFile(int blockW, int blockH, int blockD, int w, int h, int d, int blocks) {
    Bytes file{0x13, 0xAB, 0xA1, 0x5C, uint8_t(blockW), uint8_t(blockH), uint8_t(blockD)};
    for (int v : {w, h, d}) file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
    file.resize(file.size() + static_cast<size_t>(blocks) * 16, 0x5A);
    return file;
}

SpriteLoadOptions Options(int collisionKind, int xOrigin, int yOrigin) {
    SpriteLoadOptions options;
    options.collisionKind = collisionKind;
    options.xOrigin = xOrigin;
    options.yOrigin = yOrigin;
    return options;
}

bool TextureIsLive(int id) { return id >= 0 && id < g_TextureCount && g_Textures[id]->exists != 0; }

int LiveTextures() {
    int n = 0;
    for (int id = 0; id < g_TextureCount; ++id) n += TextureIsLive(id) ? 1 : 0;
    return n;
}

class SpriteASTCLoad : public ::testing::Test {
protected:
    void SetUp() override { fuzz_detail::InstallNoDriverGL(); }
};

}  // namespace

TEST_F(SpriteASTCLoad, OneEmptyFrameOfTheHeadersSize) {
    struct Case {
        Bytes file;
        int width, height;
    };
    const Case cases[] = {
        {ASTCFile(4, 4, 1, 37, 21, 1, 10 * 6), 37, 21},
        {ASTCFile(12, 12, 1, 1, 1, 1, 1), 1, 1},
        // Sizes past one byte: 260 = 04 01 00, 300 = 2C 01 00.
        {ASTCFile(8, 6, 1, 260, 300, 1, 33 * 50), 260, 300},
        // More bytes than the blocks need are no fault.
        {ASTCFile(6, 5, 1, 6, 5, 1, 3), 6, 5},
    };
    for (const Case& c : cases) {
        CSprite sprite;
        sprite.index = 7;
        sprite.name = "spr_astc";
        ASSERT_TRUE(sprite.LoadFromImageBytes(c.file.data(), c.file.size(), Options(COLLISION_BBOX, 3, 4)))
            << c.width << "x" << c.height;
        EXPECT_EQ(sprite.index, 7);
        EXPECT_STREQ(sprite.name, "spr_astc");
        EXPECT_EQ(sprite.frameCount, 1);
        EXPECT_EQ(sprite.width, c.width);
        EXPECT_EQ(sprite.height, c.height);
        EXPECT_EQ(sprite.collisionKind, COLLISION_BBOX);
        EXPECT_EQ(sprite.xOrigin, 3);
        EXPECT_EQ(sprite.yOrigin, 4);
        EXPECT_EQ(sprite.bboxMode, 0);
        EXPECT_TRUE(sprite.preload);
        EXPECT_TRUE(sprite.frameBitmaps.empty());
        EXPECT_EQ(sprite.bbox.left, 0);
        EXPECT_EQ(sprite.bbox.top, 0);
        EXPECT_EQ(sprite.bbox.right, c.width - 1);
        EXPECT_EQ(sprite.bbox.bottom, c.height - 1);

        ASSERT_EQ(sprite.ownTextures.size(), 1u);
        const int id = sprite.ownTextures[0];
        ASSERT_TRUE(TextureIsLive(id));
        EXPECT_EQ(g_Textures[id]->imageWidth, c.width);
        EXPECT_EQ(g_Textures[id]->imageHeight, c.height);
        const GLTexture* texture = GR_Texture_GetHandle(id);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->format, 6);
        EXPECT_EQ(texture->pixels, nullptr) << "nothing of the file is copied";

        const TPE* entry = sprite.GetFrameTPE(0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->width, c.width);
        EXPECT_EQ(entry->height, c.height);
        EXPECT_EQ(entry->untrimmedWidth, c.width);
        EXPECT_EQ(entry->untrimmedHeight, c.height);
        EXPECT_EQ(entry->xOffset, 0);
        EXPECT_EQ(entry->yOffset, 0);
        EXPECT_EQ(entry->textureId, id);
    }
}

TEST_F(SpriteASTCLoad, ARefilledSpriteKeepsNothingOfItsStrip) {
    const int before = LiveTextures();
    Bytes rgba(30 * 10 * 4, 0xFF);
    const Bytes png = EncodePNG(rgba, 30, 10);
    CSprite sprite;
    SpriteLoadOptions strip;
    strip.frames = 3;
    ASSERT_TRUE(sprite.LoadFromImageBytes(png.data(), png.size(), strip));
    ASSERT_EQ(sprite.frameCount, 3);
    ASSERT_EQ(LiveTextures(), before + 3);

    const Bytes file = ASTCFile(4, 4, 1, 16, 8, 1, 8);
    ASSERT_TRUE(sprite.LoadFromImageBytes(file.data(), file.size(), Options(COLLISION_PRECISE, 0, 0)));
    EXPECT_EQ(sprite.frameCount, 1);
    EXPECT_EQ(sprite.width, 16);
    EXPECT_EQ(sprite.height, 8);
    EXPECT_TRUE(sprite.frameBitmaps.empty());
    EXPECT_EQ(sprite.GetMask(0), nullptr);
    EXPECT_EQ(sprite.ownTextures.size(), 1u);
    EXPECT_EQ(LiveTextures(), before + 1) << "the strip's three textures are given back";
    EXPECT_EQ(sprite.GetFrameTPE(0)->width, 16);
}

TEST_F(SpriteASTCLoad, DamagedHeadersAndShortFilesChangeNothing) {
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes headerOnly = ASTCFile(4, 4, 1, 8, 8, 1, 0);
    Bytes cutHeader(headerOnly.begin(), headerOnly.begin() + 15);
    Bytes oneByteShort = ASTCFile(4, 4, 1, 8, 8, 1, 4);
    oneByteShort.pop_back();
    const Case cases[] = {
        {"header cut short", cutHeader},
        {"no blocks", headerOnly},
        {"last block cut", oneByteShort},
        {"block width 0", ASTCFile(0, 4, 1, 8, 8, 1, 4)},
        {"block height 0", ASTCFile(4, 0, 1, 8, 8, 1, 4)},
        {"block depth 0", ASTCFile(4, 4, 0, 8, 8, 1, 4)},
        {"width 0", ASTCFile(4, 4, 1, 0, 8, 1, 4)},
        {"height 0", ASTCFile(4, 4, 1, 8, 0, 1, 4)},
        {"depth 0", ASTCFile(4, 4, 1, 8, 8, 0, 4)},
        // 16,777,215 x 16,777,215 announced by a file of one block.
        {"huge size", ASTCFile(12, 12, 1, 0xFFFFFF, 0xFFFFFF, 1, 1)},
        // 8,192 x 8,193 pixels: over the 2^26 every image is held to.
        {"too many pixels", ASTCFile(12, 12, 1, 8192, 8193, 1, 1)},
    };
    for (const Case& c : cases) {
        CSprite sprite;
        sprite.width = 5;
        sprite.height = 6;
        EXPECT_FALSE(sprite.LoadFromImageBytes(c.file.data(), c.file.size(), Options(COLLISION_BBOX, 1, 1)))
            << c.what;
        EXPECT_EQ(sprite.frameCount, 0) << c.what;
        EXPECT_EQ(sprite.width, 5) << c.what;
        EXPECT_EQ(sprite.height, 6) << c.what;
        EXPECT_TRUE(sprite.ownTextures.empty()) << c.what;
    }
}
