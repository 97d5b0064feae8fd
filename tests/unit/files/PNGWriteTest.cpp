// PNG files written into the save area: the pixels read back unchanged, new
// directories are made, and a name that climbs out of the save area writes
// nothing.
#include <cstdint>
#include <string>

#include "FilesTestEnv.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Platform/PNGWrite.h"

TEST_F(FilesTest, PNGWrittenToTheSaveAreaDecodesToTheSamePixels) {
    // 3 x 2, rows top first; every byte distinct so a swapped row or channel shows.
    const uint8_t pixels[3 * 2 * 4] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 255};
    ASSERT_TRUE(write_png_file("shots/new dir/Shot.png", pixels, 3, 2));
    const std::string bytes = ReadWholeFile(savePrefix + "shots/new dir/shot.png");
    ASSERT_FALSE(bytes.empty());
    int w = 0, h = 0;
    unsigned char* decoded = DecodePNG(bytes.data(), static_cast<int>(bytes.size()), &w, &h, false);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), sizeof pixels),
              std::string(reinterpret_cast<const char*>(pixels), sizeof pixels));
    FreeDecodedPNG(decoded);
}

TEST_F(FilesTest, PNGNameOutsideTheSaveAreaIsRefused) {
    const uint8_t pixel[4] = {255, 0, 0, 255};
    EXPECT_FALSE(write_png_file("../../escape.png", pixel, 1, 1));
    EXPECT_FALSE(RootFileExists("home/escape.png"));
    EXPECT_FALSE(RootFileExists("home/.config/escape.png"));
    EXPECT_FALSE(write_png_file("empty.png", pixel, 0, 1));
    EXPECT_FALSE(RootFileExists("home/.config/TestGame/empty.png"));
}
