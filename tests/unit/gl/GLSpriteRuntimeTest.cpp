// Run-time sprites on the driver. The placeholder picture: a 64 x 64 filled
// circle of radius 32 in the draw colour, whose surroundings are keyed out,
// kept as a one-frame sprite with per-pixel masks and its origin at the
// top-left corner; the surface it was drawn on is gone afterwards. The
// table's shutdown: every sprite made at run time gives back the textures it
// made and its frame bitmaps, whichever way it was made (cut from a strip,
// duplicated, drawn as a placeholder). The textures are counted on the
// driver; the rest is for the leak check of the sanitizer build, which finds
// the sprites unreachable once the table is freed.
#include <cmath>
#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/CommonOpenGL/GLBackendState.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "tests/unit/gl/GLTestContext.h"

namespace {

constexpr uint32_t kBlue = 0xFFFF0000u;

int CountTextures() {
    int n = 0;
    for (const GLTexture* t = Graphics::g_GLState.textureList; t != nullptr; t = t->next) ++n;
    return n;
}

class GLSpriteRuntimeTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::ShowWholeWindow();
        GR_SetDrawAlpha(1);
        Sprite_Resize(0);
    }
    void TearDown() override {
        Graphics::Flush();
        Sprite_Free();
        GR_SetDrawColour(0xFFFFFF);
        gltest::GLTest::TearDown();
    }
};

TEST_F(GLSpriteRuntimeTest, APlaceholderIsACircleInTheDrawColour) {
    const int32_t index = Sprite_New();
    GR_SetDrawColour(kBlue & 0xFFFFFFu);
    const int32_t nextSurface = GR_Surface_NextId();
    ASSERT_EQ(Sprite_MakePlaceholder(index), index);
    const CSprite* sprite = Sprite_Get(index);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 64);
    EXPECT_EQ(sprite->frameCount, 1);
    EXPECT_EQ(sprite->collisionKind, COLLISION_PRECISE);
    EXPECT_EQ(sprite->xOrigin, 0);
    EXPECT_EQ(sprite->yOrigin, 0);
    EXPECT_STREQ(Sprite_GetName(index), "__newsprite0");
    ASSERT_EQ(sprite->frameBitmaps.size(), 1u);
    const CBitmap32& frame = sprite->frameBitmaps[0];
    ASSERT_EQ(frame.GetWidth(), 64);
    ASSERT_EQ(frame.GetHeight(), 64);
    // Well inside the circle: the draw colour, opaque; well outside (the
    // corners, more than 40 pixels from the centre): keyed out. The rim is
    // left alone, since smoothing softens it.
    for (int y = 0; y < 64; y += 3) {
        for (int x = 0; x < 64; x += 3) {
            const double distance = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
            const uint32_t pixel = frame.Pixels()[y * 64 + x];
            if (distance < 29) {
                EXPECT_EQ(pixel, kBlue) << x << "," << y;
            } else if (distance > 35) {
                EXPECT_EQ(pixel >> 24, 0u) << x << "," << y;
            }
        }
    }
    // The masks follow the circle.
    const uint8_t* mask = sprite->GetMask(0);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(sprite->MaskPixel(32, 32, mask));
    EXPECT_FALSE(sprite->MaskPixel(0, 0, mask));
    EXPECT_FALSE(sprite->MaskPixel(63, 63, mask));
    // The drawing surface is freed and no target is left set.
    EXPECT_FALSE(GR_Surface_Exists(nextSurface));
    EXPECT_EQ(GR_Surface_StackDepth(), 0);
}

TEST_F(GLSpriteRuntimeTest, APlaceholderWithoutASpriteAtTheIndexGivesMinusOne) {
    const int32_t nextSurface = GR_Surface_NextId();
    EXPECT_EQ(Sprite_MakePlaceholder(0), -1);
    EXPECT_EQ(Sprite_MakePlaceholder(-1), -1);
    EXPECT_EQ(GR_Surface_NextId(), nextSurface);
}

// An ASTC texture file's blocks are never decoded: the sprite's texture is
// made on the driver at the header's size and draws as a transparent frame,
// leaving what was under it.
TEST_F(GLSpriteRuntimeTest, AnASTCSpriteDrawsAsAnEmptyFrame) {
    // Magic, 4 x 4 blocks, 16 x 8 texels, depth 1, then 8 blocks.
    std::vector<uint8_t> file{0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 16, 0, 0, 8, 0, 0, 1, 0, 0};
    file.resize(file.size() + 8 * 16, 0xC3);
    const int32_t index = Sprite_New();
    CSprite* sprite = Sprite_Get(index);
    ASSERT_TRUE(sprite->LoadFromImageBytes(file.data(), file.size(), SpriteLoadOptions{}));
    ASSERT_EQ(sprite->ownTextures.size(), 1u);
    const GLTexture* texture = GR_Texture_GetHandle(sprite->ownTextures[0]);
    ASSERT_NE(texture, nullptr);
    GR_Draw_Clear(0x00FF00u);
    sprite->Draw(0xFFFFFF, 0, 10, 10, 2, 2, 0, 1);
    Graphics::Flush();
    EXPECT_NE(texture->glName, GL_NAME_NONE);
    // The frame covers (10, 10) to (42, 26) at twice its size.
    for (const int at : {11, 18, 25}) EXPECT_EQ(gltest::BackBufferPixel(at + 16, at) & 0xFFFFFFu, 0x00FF00u) << at;
    EXPECT_EQ(gltest::TakeGLError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLSpriteRuntimeTest, FreeingTheTableGivesBackEveryTextureOfRunTimeSprites) {
    const int before = CountTextures();
    // A strip of three 4 x 4 frames, one of them duplicated, and a placeholder.
    std::vector<uint8_t> rgba(12 * 4 * 4, 0xFF);
    SpriteLoadOptions options;
    options.frames = 3;
    const int32_t strip = Sprite_New();
    ASSERT_TRUE(Sprite_Get(strip)->SetupFromStrip(rgba.data(), 12, 4, options));
    ASSERT_GE(Sprite_Duplicate(strip), 0);
    ASSERT_EQ(Sprite_MakePlaceholder(Sprite_New()), 2);
    EXPECT_EQ(CountTextures(), before + 3 + 3 + 1);
    Sprite_Free();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(CountTextures(), before);
}

}  // namespace
