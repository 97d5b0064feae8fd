// The 24-bit BMP writer: its header and bottom-up rows, and the file as an
// outside reader (PIL) decodes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Files/Platform/BMPWrite.h"
#include "Platform/MemoryManager.h"

namespace {

// The bytes are copied because fields such as those at offsets 2 and 10 are not aligned for a
// direct 32-bit read. The value comes out in the host's byte order, so the expected numbers hold
// on a little-endian machine.
uint32_t BmpU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Copies the writer's block into a vector and frees it here, so the tests own no raw memory. A
// null block gives an empty vector whatever the size says, which the size assertions then report.
std::vector<uint8_t> WriteBmp(const std::vector<uint8_t>& pixels, int w, int h, int bpp) {
    int32_t size = -1;
    uint8_t* block = WriteBMP24(pixels.data(), w, h, bpp, &size);
    std::vector<uint8_t> out(block, block + (block ? size : 0));
    MemoryManager::Free(block);
    return out;
}

TEST(BMPWrite, TwoByTwoOfFourBytePixelsIsBottomRowFirst) {
    // Rows of 6 bytes are padded to 8, as BMP readers expect.
    const std::vector<uint8_t> src = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    const std::vector<uint8_t> bmp = WriteBmp(src, 2, 2, 4);
    // 54 header bytes plus two rows of 8.
    ASSERT_EQ(bmp.size(), 70u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    struct Field {
        int offset;
        uint32_t value;
    };
    // Offset 34 holds the padded pixel bytes, 2 * 8 = 16, and offset 2 the whole file, 54 + 16 =
    // 70.
    for (const Field f : {Field{2, 70}, Field{6, 0}, Field{10, 54}, Field{14, 40}, Field{18, 2}, Field{22, 2},
                          Field{30, 0}, Field{34, 16}, Field{38, 0}, Field{50, 0}})
        EXPECT_EQ(BmpU32(&bmp[f.offset]), f.value) << f.offset;
    // These two fields are 16 bits wide and adjacent, so BmpU32 would read them as one number.
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 24);
    // The second source row comes first, and each pixel's fourth byte is dropped.
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.end()),
              (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(BMPWrite, EmptyImagesAreTheHeaderAlone) {
    for (const int w : {0, -4}) {
        const std::vector<uint8_t> bmp = WriteBmp({1, 2, 3}, w, 1, 3);
        ASSERT_EQ(bmp.size(), 54u) << w;
        EXPECT_EQ(BmpU32(&bmp[2]), 54u);
        EXPECT_EQ(BmpU32(&bmp[34]), 0u);
    }
}

TEST(BMPWrite, AnOutsideReaderDecodesTheImage) {
    // 3 x 2 of 3-byte pixels; BMP stores them B, G, R, so a reader sees the
    // bytes swapped.
    const std::vector<uint8_t> src = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Rows of 9 bytes are padded to 12, so the reader must skip 3 bytes a row as well as turn the
    // rows over.
    const std::vector<uint8_t> bmp = WriteBmp(src, 3, 2, 3);
    // mkstemp writes the real name over the X's, so this must be a writable array.
    char path[] = "/tmp/bmpwriteXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bmp.data(), bmp.size()), static_cast<ssize_t>(bmp.size()));
    close(fd);
    const std::string command = std::string("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('") + path +
                                "'); print(im.format, im.mode, im.size, list(im.getdata()))\"";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    // Removed before the check below, because a failing ASSERT_TRUE leaves the test at once.
    unlink(path);
    ASSERT_TRUE(read);
    EXPECT_STREQ(line,
                 "BMP RGB (3, 2) [(30, 20, 10), (60, 50, 40), (90, 80, 70), (3, 2, 1), (6, 5, 4), (9, 8, 7)]\n");
}

}  // namespace
