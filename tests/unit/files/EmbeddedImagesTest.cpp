// The embedded image archive: layout, the address test and the images.
#include "Files/Support/Support_EmbeddedImages.h"
#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <vector>

namespace {

// Reads the lowest byte first whatever the host's byte order or the pointer's alignment: bytes
// 0x11, 0, 0, 0 give 17.
uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

class EmbeddedImages : public ::testing::Test {
protected:
    void SetUp() override {
        archive = EmbeddedImages_Archive();
        EmbeddedImages_Init(archive);
    }
    const uint8_t* archive = nullptr;
};

}  // namespace

// The archive opens with the image count, then a size and an offset for each image, 8 bytes a pair
// from byte 4, so 17 pairs end at byte 140, below the first image at 256. Raw sizes are a 16-byte
// head plus 4 bytes a pixel: 64 * 64 * 4 + 16 = 16400 and 256 * 128 * 4 + 16 = 131088.
TEST_F(EmbeddedImages, LayoutFollowsTheArchiveFormat) {
    ASSERT_EQ(U32(archive), 17u);
    uint64_t total = 0;
    uint32_t previousEnd = 256;
    for (int n = 0; n < 17; ++n) {
        const uint32_t size = U32(archive + 4 + 8 * n);
        const uint32_t offset = U32(archive + 8 + 8 * n);
        EXPECT_EQ(size, n < 15 ? 16400u : (n == 15 ? 131088u : 3018u)) << n;
        EXPECT_EQ(offset % 128, 0u) << n;
        // Gaps are allowed, since offsets are multiples of 128 and 16400 is not, but an image may
        // not start inside the one before it.
        EXPECT_GE(offset, previousEnd) << n;
        previousEnd = offset + size;
        total += size;
        uint32_t got = 0;
        EXPECT_EQ(EmbeddedImages_GetImage(n, &got), archive + offset);
        EXPECT_EQ(got, size);
        if (n < 16) {
            const uint8_t* head = archive + offset;
            EXPECT_EQ(std::memcmp(head, "RAW ", 4), 0) << n;
            EXPECT_EQ(U32(head + 4), n < 15 ? 64u : 256u);
            EXPECT_EQ(U32(head + 8), n < 15 ? 64u : 128u);
            EXPECT_EQ(U32(head + 12), 0u);
        }
        EXPECT_TRUE(EmbeddedImages_Contains(archive + offset)) << "the first byte of image " << n;
    }
    EXPECT_EQ(U32(archive + 8), 256u);
    EXPECT_TRUE(EmbeddedImages_Contains(archive));
    EXPECT_TRUE(EmbeddedImages_Contains(archive + total - 1));
    EXPECT_FALSE(EmbeddedImages_Contains(archive + total));
    EXPECT_FALSE(EmbeddedImages_Contains(archive - 1));
    EXPECT_EQ(EmbeddedImages_GetImage(17, nullptr), nullptr);
    EXPECT_EQ(EmbeddedImages_GetImage(-1, nullptr), nullptr);
}

TEST_F(EmbeddedImages, ShapesHaveSomethingToDraw) {
    for (int n = 1; n <= 14; ++n) {
        // The 16 steps over the head to the pixels, whose fourth byte is counted as coverage. A
        // shape needs both covered and clear pixels to pass.
        const uint8_t* pixels = EmbeddedImages_GetImage(n, nullptr) + 16;
        int covered = 0;
        for (int i = 0; i < 64 * 64; ++i) covered += pixels[4 * i + 3] > 0;
        EXPECT_GT(covered, 0) << "shape " << n;
        EXPECT_LT(covered, 64 * 64) << "shape " << n;
    }
    const uint8_t* font = EmbeddedImages_GetImage(15, nullptr) + 16;
    // 'A' (code 65) sits in cell column 1, row 4: its top row has lit pixels.
    int lit = 0;
    // Cells are 16 pixels wide, so column 1 spans x 16 to 31. The line read is y = 4 * 16 + 1 =
    // 65.
    for (int x = 16; x < 32; ++x) lit += font[4 * ((4 * 16 + 1) * 256 + x) + 3] != 0;
    EXPECT_GT(lit, 0);
}

TEST_F(EmbeddedImages, ThePngDecodes) {
    uint32_t size = 0;
    const uint8_t* data = EmbeddedImages_GetImage(16, &size);
    png_image image;
    // libpng's simplified reader needs a zeroed struct with its version set before the begin call.
    // The format is set before PNG_IMAGE_SIZE because the size depends on it: 32 * 32 * 4 = 4096
    // bytes for RGBA.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, data, size));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.height, 32u);
}
