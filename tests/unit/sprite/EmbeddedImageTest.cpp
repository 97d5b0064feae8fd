// The EMBI chunk and the lookups of embedded images by name.
#include "Files/Sprite/EmbeddedImage.h"
#include "Files/Sprite/Sprite.h"
#include "GameImageBuilder.h"

#include <gtest/gtest.h>

namespace {

// Lays out embedded image records in a built game image, loads them and checks which record each
// lookup picks. Load appends the names and entries first and the chunk after them, then installs
// the image before parsing. Each page entry carries a tag in its x, which tells the tests which
// record was found.
class EmbeddedImages : public ::testing::Test {
protected:
    void TearDown() override {
        EmbeddedImages_Free();
        UninstallImage();
    }

    // An EMBI chunk of the given version over (name, entry tag) pairs.
    bool Load(uint32_t version, const std::vector<std::pair<const char*, int>>& records) {
        std::vector<uint32_t> words = {version, static_cast<uint32_t>(records.size())};
        for (const auto& [name, tag] : records) {
            // A null name or a negative tag becomes reference 0, which means none.
            words.push_back(name ? image.Text(name) : 0);
            words.push_back(tag >= 0 ? image.Entry(static_cast<uint16_t>(tag)) : 0);
        }
        const uint32_t chunk = image.Words(words);
        image.Install();
        return EmbeddedImages_Load(image.bytes.data() + chunk, static_cast<uint32_t>(image.bytes.size() - chunk));
    }

    Image image;
};

TEST_F(EmbeddedImages, FindsByWholeNameOrSubstringInOrder) {
    // The first name contains the searched text, so the substring search stops there, while the
    // whole-name search goes on to the second record.
    ASSERT_TRUE(Load(1, {{"qx_pt_shape_disk_small", 1}, {"pt_shape_disk", 2}, {"__fallbacktexture__", 3}}));
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", true)->entry->x, 1);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_disk", false)->entry->x, 2);
    EXPECT_EQ(EmbeddedImage_Find("PT_SHAPE_DISK", false), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("pt_shape_star", true), nullptr);
    EmbeddedImages_FindFallback();
    ASSERT_NE(EmbeddedImages_Fallback(), nullptr);
    EXPECT_EQ(EmbeddedImages_Fallback()->entry->x, 3);
}

TEST_F(EmbeddedImages, RecordsMayLackANameOrAnEntry) {
    // The nameless record comes first, so the fallback search has to step over it.
    ASSERT_TRUE(Load(1, {{nullptr, 4}, {"fallbacktexture", -1}}));
    EmbeddedImages_FindFallback();
    ASSERT_NE(EmbeddedImages_Fallback(), nullptr);
    EXPECT_EQ(EmbeddedImages_Fallback()->entry, nullptr);
}

TEST_F(EmbeddedImages, OtherVersionsAndReferencesOutsideTheFileAreRefused) {
    EXPECT_FALSE(Load(2, {{"fallbacktexture", 1}}));
    EmbeddedImages_FindFallback();
    EXPECT_EQ(EmbeddedImages_Fallback(), nullptr);
    image = Image();
    // One record whose name lies far past the end. Header and record take 8 bytes each: 16 bytes
    // hold both, so the name fails; 12 bytes cut the record short.
    const uint32_t chunk = image.Words({1, 1, 0x7FFFFFF0, 0});
    image.Install();
    EXPECT_FALSE(EmbeddedImages_Load(image.bytes.data() + chunk, 16));
    EXPECT_FALSE(EmbeddedImages_Load(image.bytes.data() + chunk, 12));
}

TEST_F(EmbeddedImages, ANewGameForgetsThePreviousTable) {
    ASSERT_TRUE(Load(1, {{"fallbacktexture", 1}}));
    Sprite_Init();
    EmbeddedImages_FindFallback();
    EXPECT_EQ(EmbeddedImages_Fallback(), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("fallbacktexture", true), nullptr);
}

}  // namespace
