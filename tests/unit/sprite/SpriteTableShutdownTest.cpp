// The sprite table's shutdown (Sprite_Free) gives back what sprites made at
// run time hold: the textures they made (counted here) and their frame
// bitmaps, page entries, masks and vector models, which the sanitizer
// build's leak check finds unreachable once the table is freed. Textures are
// made on a GL table that does nothing (no window is needed).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "fuzz/support/NoDriverGL.h"
#include "tools/gamebuild/VectorDescription.h"

namespace {

class SpriteTableShutdown : public ::testing::Test {
protected:
    void SetUp() override {
        driver = g_GL;
        fuzz_detail::InstallNoDriverGL();
        Sprite_Resize(0);
    }
    void TearDown() override {
        Sprite_Free();
        g_GL = driver;
    }
    GLFunctionTable driver;
};

TEST_F(SpriteTableShutdown, FreeingTheTableGivesBackTheTexturesOfRunTimeSprites) {
    // A strip of three 4 x 4 frames, a red pixel on white in each, loaded
    // with the white keyed out and per-pixel masks; a duplicate of it; and a
    // vector sprite.
    std::vector<uint8_t> rgba(12 * 4 * 4, 0xFF);
    for (int frame = 0; frame < 3; ++frame) rgba[(12 + frame * 4 + 1) * 4 + 1] = rgba[(12 + frame * 4 + 1) * 4 + 2] = 0;
    SpriteLoadOptions options;
    options.frames = 3;
    options.collisionKind = COLLISION_PRECISE;
    options.removeBackground = true;
    options.keepAlpha = false;
    const int32_t strip = Sprite_New();
    ASSERT_TRUE(Sprite_Get(strip)->SetupFromStrip(rgba.data(), 12, 4, options));
    EXPECT_GT(Sprite_Get(strip)->maskCount, 0);
    const int32_t copy = Sprite_Duplicate(strip);
    ASSERT_GE(copy, 0);
    const std::vector<uint8_t> block = gamebuild::BuildVectorBlock(R"({"bounds": [0, 10, 0, 10],
      "items": [{"id": 1, "subshapes": [{"fills": [{"solid": "FF0000FF"}], "meshes": [
        {"fill": 0, "points": [[0, 0], [200, 0], [200, 200]], "triangles": [[0, 1, 2]]}]}]}],
      "frames": [[{"item": 0}]]})").bytes;
    ASSERT_TRUE(Sprite_Get(Sprite_New())->LoadVectorData(block.data(), block.size(), 0, 0));

    std::vector<int32_t> textures;
    for (int32_t index : {strip, copy})
        for (int32_t id : Sprite_Get(index)->ownTextures) textures.push_back(id);
    ASSERT_EQ(textures.size(), 6u);
    for (int32_t id : textures) ASSERT_NE(GR_Texture_GetHandle(id), nullptr) << id;

    Sprite_Free();
    EXPECT_EQ(Sprite_Count(), 0);
    for (int32_t id : textures) EXPECT_EQ(GR_Texture_GetHandle(id), nullptr) << id;
}

// The look-up gives a slot's sprite, and null outside the table, for an
// emptied slot and once the table is freed.
TEST_F(SpriteTableShutdown, TheLookUpGivesNullOutsideTheTableAndForEmptiedSlots) {
    const int32_t first = Sprite_New(), emptied = Sprite_New(), last = Sprite_New();
    ASSERT_EQ(Sprite_Count(), 3);
    ASSERT_TRUE(Sprite_Delete(emptied));
    struct Case {
        int32_t index;
        bool found;
    };
    const Case cases[] = {{first, true},      {emptied, false}, {last, true},      {-1, false},
                          {INT32_MIN, false}, {3, false},       {4, false},        {INT32_MAX, false}};
    for (const Case& c : cases) EXPECT_EQ(Sprite_Get(c.index) != nullptr, c.found) << c.index;
    EXPECT_NE(Sprite_Get(first), Sprite_Get(last));
    Sprite_Free();
    for (int32_t index : {first, last}) EXPECT_EQ(Sprite_Get(index), nullptr) << index;
}

}  // namespace
