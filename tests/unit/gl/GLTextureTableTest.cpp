// The texture table: slots made and reused, what each creation records,
// pages that have no texture yet, and the handle rule of the UV sizes.
#include <cstring>
#include <vector>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "tests/unit/gl/GLTestContext.h"
#include "tests/unit/sprite/GameImageBuilder.h"

using gltest::GLTest;

namespace {

// Exercises the global table that maps small integer ids to texture pages, through creation,
// freeing, failed loading, UV lookup and flushing. Raw pixels, encoded headers and external pages
// go in by different calls, and the tests read the resulting entries and texture handles back. Ids
// are compared with one another instead of with fixed numbers, and TearDown empties the table
// after each test.
std::vector<uint32_t> Solid(int w, int h, uint32_t colour) { return std::vector<uint32_t>(static_cast<size_t>(w) * h, colour); }

// The byte count must equal w x h x 4 exactly, because any other length makes the call treat the
// data as an encoded image.
int PixelTexture(int w, int h, uint32_t colour) {
    std::vector<uint32_t> pixels = Solid(w, h, colour);
    return GR_Texture_CreateFromData(w, h, pixels.data(), w * h * 4, 6, 0);
}

class TextureTableTest : public GLTest {
protected:
    void SetUp() override {
        // The manager is global and is kept between these tests, so it is made here if none exists
        // yet. TearDown frees the textures but leaves the manager in place.
        if (g_TextureLoadManager == nullptr) {
            g_TextureLoadManager = new TextureLoadManager();
            g_TextureLoadManager->Init();
        }
    }
    void TearDown() override {
        Graphics::Flush();
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
};

TEST_F(TextureTableTest, RunTimeSlotsAreReusedAndGameFilePagesKeepTheirs) {
    const int a = PixelTexture(4, 4, 0xFF0000FFu);
    const int b = PixelTexture(4, 4, 0xFF00FF00u);
    ASSERT_EQ(b, a + 1);
    TexturePage* pageA = GR_Texture_GetEntry(a);
    ASSERT_NE(pageA, nullptr);
    // The texture object holds the id of its table slot, so the link runs both ways.
    EXPECT_EQ(pageA->texture->pageIndex, a);
    GR_Texture_Free(a);
    EXPECT_EQ(GR_Texture_GetEntry(a), nullptr);
    // The next creation takes the freed slot, and its entry did not move.
    const int c = PixelTexture(2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(c, a);
    // Freeing hides the entry but keeps its storage, so the reused slot has the same address as
    // before.
    EXPECT_EQ(GR_Texture_GetEntry(c), pageA);

    // A game-file page keeps its id when freed, so that it can load again.
    const int page = GR_Texture_CreateFromChunk(nullptr, 0, 0, false);
    Texture_SetChunkRecord(page, 0, 0, 0, 256, 128);
    GR_Texture_Free(page);
    ASSERT_NE(GR_Texture_GetEntry(page), nullptr);
    // The freed page still occupies its slot, so the new texture goes behind it. In a table that
    // starts empty, a is 0, b is 1, c is 0 again, page is 2 and this one is 3.
    EXPECT_EQ(PixelTexture(2, 2, 0), page + 1);
}

TEST_F(TextureTableTest, WhatEachCreationRecords) {
    // Image size is what the caller asked for, and texture size is what the data holds. They
    // differ in the encoded case: 24 bytes is not 20 x 10 x 4 = 800, so the header's 9 x 7 becomes
    // the texture size while the image stays 20 x 10.
    struct Case {
        const char* name;
        int id;
        int imageW, imageH, textureW, textureH;
        bool hasTexture;
    };
    std::vector<uint32_t> pixels = Solid(3, 5, 0xFF102030u);
    const uint8_t png[24] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 9, 0, 0, 0, 7};
    const Case cases[] = {
        {"pixels of the exact size", GR_Texture_CreateFromData(3, 5, pixels.data(), 60, 6, 0), 3, 5, 3, 5, true},
        // Any other size is an encoded image: the header gives the texture's size.
        {"encoded data", GR_Texture_CreateFromData(20, 10, png, sizeof png, 6, 0), 20, 10, 9, 7, true},
        {"file data", GR_Texture_CreateFromFileData(png, sizeof png), 9, 7, 9, 7, true},
        {"render target", GR_Texture_CreateTarget(30, 20, true, false, 6), 30, 20, 30, 20, true},
        {"external page", GR_Texture_CreateFromChunk(nullptr, 0, 0, false), 1, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        const TexturePage* e = GR_Texture_GetEntry(c.id);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->imageWidth, c.imageW) << c.name;
        EXPECT_EQ(e->imageHeight, c.imageH) << c.name;
        EXPECT_EQ(e->textureWidth, c.textureW) << c.name;
        EXPECT_EQ(e->textureHeight, c.textureH) << c.name;
        // An external page without a texture records 1 x 1, which keeps this reciprocal finite.
        EXPECT_FLOAT_EQ(e->invTextureWidth, 1.0f / c.textureW) << c.name;
        EXPECT_EQ(e->texture != nullptr, c.hasTexture) << c.name;
        // None of these pages was given a chunk record or linked to a group, so both fields hold
        // -1, the external page included.
        EXPECT_EQ(e->fileIndex, -1) << c.name;
        EXPECT_EQ(e->group, -1) << c.name;
    }
}

TEST_F(TextureTableTest, AlphaCoverageBecomesWhiteWithThatAlpha) {
    const uint8_t coverage[6] = {0, 1, 128, 200, 254, 255};
    const int id = GR_Texture_CreateFromAlpha(3, 2, coverage);
    ASSERT_GE(id, 0);
    const GLTexture* t = GR_Texture_GetHandle(id);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pixels, nullptr);
    for (int i = 0; i < 6; ++i) {
        uint32_t word;
        std::memcpy(&word, t->pixels + i * 4, 4);
        // The coverage byte goes into the top byte over white, so 128 becomes 0x80FFFFFF. Even
        // coverage 0 keeps its white colour, as 0x00FFFFFF.
        EXPECT_EQ(word, static_cast<uint32_t>(coverage[i]) << 24 | 0xFFFFFFu) << i;
    }
    // An empty size is refused with -1 and no id is handed out.
    EXPECT_EQ(GR_Texture_CreateFromAlpha(0, 2, coverage), -1);
}

TEST_F(TextureTableTest, AnExternalPageWhoseFileIsMissingFailsWithoutATexture) {
    const int id = GR_Texture_CreateFromChunk(nullptr, 0, 0, false);
    Texture_SetChunkRecord(id, 4077, 0, 0, 64, 64);
    // With the fourth argument true the load is tried inside the call, so loadFailed is already
    // set when it returns.
    EXPECT_EQ(GR_Texture_Get(id, false, false, true, true), nullptr);
    TexturePage* e = GR_Texture_GetEntry(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->loadFailed, -1);
    EXPECT_EQ(e->texture, nullptr);
    // Drawing it by id or through a region draws nothing and says so.
    TPE region = {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(id)};
    EXPECT_FALSE(GR_Texture_DrawSimple(id, 0, 0));
    EXPECT_FALSE(GR_Texture_DrawTPE(&region, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1));
    // With the first argument true the call returns the entry even though it has no texture. With
    // it false, as above, the same page gives null.
    EXPECT_EQ(GR_Texture_Get(id, true, false, true, true), e);
}

TEST_F(TextureTableTest, UVSizesFollowTheHandleRule) {
    const uint8_t png[24] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 8, 0, 0, 0, 8};
    // An image of 6 x 4 on a texture of 8 x 8.
    const int id = GR_Texture_CreateFromData(6, 4, png, sizeof png, 6, 0);
    ASSERT_GE(id, 0);
    // A page entry of the game file on that page.
    Image image;
    const uint32_t entry = image.Entry(0);
    // The page id follows ten 16-bit fields, hence byte 20. This writes its low byte alone, so the
    // id must stay below 256.
    image.bytes[entry + 20] = static_cast<uint8_t>(id);
    image.Install();
    // A well-formed region on the same page, but on the stack. If its address were followed the
    // result would be 0.75 and 0.5, so the expected 1 and 1 prove that it was not.
    TPE elsewhere = {0, 0, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(id)};
    struct Case {
        const char* name;
        intptr_t handle;
        float w, h;
    } cases[] = {
        {"no texture", -1, 1.0f, 1.0f},
        {"a texture id", id, 0.75f, 0.5f},
        {"a small number naming no entry", id + 3, 1.0f, 1.0f},
        {"the address of a region", reinterpret_cast<intptr_t>(image.bytes.data() + entry), 0.75f, 0.5f},
        // A number that is neither an id nor inside the game data is not followed.
        {"any other number", reinterpret_cast<intptr_t>(&elsewhere), 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(GR_Texture_GetUVWidth(c.handle), c.w) << c.name;
        EXPECT_FLOAT_EQ(GR_Texture_GetUVHeight(c.handle), c.h) << c.name;
    }
    // The image is a local object, so it has to be uninstalled before it goes out of scope.
    UninstallImage();
}

TEST_F(TextureTableTest, FlushingDropsGPUCopiesButKeepsPinnedOnes) {
    const int kept = PixelTexture(2, 2, 0xFFFFFFFFu);
    const int dropped = PixelTexture(2, 2, 0xFFFFFFFFu);
    GR_Texture_GetHandle(kept)->flags |= TEXFLAG_PINNED;
    // Textures made from raw pixels have a GL name right after creation, which gives the flush
    // something to drop.
    for (int id : {kept, dropped}) ASSERT_NE(GR_Texture_GetHandle(id)->glName, GL_NAME_NONE);
    // False spares pinned textures, while true, used further down, drops their GL copies as well.
    GR_Texture_FlushAll(false);
    EXPECT_NE(GR_Texture_GetHandle(kept)->glName, GL_NAME_NONE);
    EXPECT_EQ(GR_Texture_GetHandle(dropped)->glName, GL_NAME_NONE);
    GR_Texture_FlushAll(true);
    EXPECT_EQ(GR_Texture_GetHandle(kept)->glName, GL_NAME_NONE);
    // The entries keep their objects and upload again at the next bind.
    GR_Texture_Bind(dropped);
    EXPECT_NE(GR_Texture_GetHandle(dropped)->glName, GL_NAME_NONE);
}

}  // namespace
