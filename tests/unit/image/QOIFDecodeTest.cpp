// QOIF operation streams written by hand, with the pixels they must give.
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/QOIFDecode.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Writes the 12-byte header, all little-endian: magic, 16-bit width, 16-bit height and a 32-bit
// word. A width of 300 becomes 0x2C, 0x01. The word is 0 in the plain form and the unpacked size
// in the compressed one.
Bytes Header(uint32_t magic, int width, int height, uint32_t word) {
    Bytes out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(magic >> (8 * i)));
    out.push_back(static_cast<uint8_t>(width)), out.push_back(static_cast<uint8_t>(width >> 8));
    out.push_back(static_cast<uint8_t>(height)), out.push_back(static_cast<uint8_t>(height >> 8));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return out;
}

Bytes Plain(int width, int height, const Bytes& ops) {
    Bytes out = Header(kQOIFPlainMagic, width, height, 0);
    out.insert(out.end(), ops.begin(), ops.end());
    return out;
}

// The stream holds a whole plain image, with its own header, behind an outer header that repeats
// the size. claimedSize is separate from plain so that a case can state a wrong one.
Bytes Compressed(const Bytes& plain, uint32_t claimedSize, int width, int height) {
    Bytes out = Header(kQOIFCompressedMagic, width, height, claimedSize);
    const Bytes stream = Bzip2(plain);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

Bytes Decode(const Bytes& file, int* w, int* h) {
    // A statement of its own, so that w and h are written before TakePixels reads them.
    unsigned char* pixels = ReadQOIF(file.data(), static_cast<int>(file.size()), w, h);
    return TakePixels(pixels, *w, *h);
}

Bytes Repeat(const Bytes& pixel, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

struct StreamCase {
    const char* name;
    int width;
    int height;
    Bytes ops;
    Bytes pixels;  // RGBA
};

// Decoding starts from the pixel (0, 0, 0, 255) with an index of zeros. Difference fields are
// two's complement: in DIFF8 the two-bit values 2, 3, 1 mean -2, -1, +1. A RUN stores its length
// minus one, so 0x40 is one pixel and 0x5F is 32; the long form goes on from 33. DIFF24 fields
// cross bytes: R is the low four bits of the first byte, 7, and the top bit of the second, 1,
// which gives 7 * 2 + 1 = 15.
const StreamCase kStreams[] = {
    {"RunOfTheStartPixel", 2, 1, {0x41}, {0, 0, 0, 255, 0, 0, 0, 255}},
    // COLOR with all four channels, then DIFF8 of (-2, -1, +1).
    {"ColorThenDiff8", 2, 1, {0xFF, 10, 20, 30, 40, 0x80 | 2 << 4 | 3 << 2 | 1}, {10, 20, 30, 40, 8, 19, 31, 40}},
    // DIFF16: R -16, G +7, B -8, wrapping below zero.
    {"Diff16Wraps", 1, 1, {0xC0 | 16, 0x78}, {240, 7, 248, 255}},
    // DIFF24: R 15, G -16, B +1, A -1 from (0, 0, 0, 255).
    {"Diff24SplitsItsFields", 1, 1, {0xE0 | 7, 0x80 | 16 << 2 | 0, 1 << 5 | 31}, {15, 240, 1, 254}},
    // Only the channels whose bits are set are replaced.
    {"ColorReplacesChosenChannels", 1, 1, {0xF0 | 0x5, 99, 77}, {0, 99, 0, 77}},
    // The COLOR pixel is stored at (R^G^B^A) % 64 = (1^2^3^4) = 4; after a
    // change, INDEX 4 brings it back.
    {"IndexRecallsAStoredPixel", 3, 1, {0xFF, 1, 2, 3, 4, 0xF8, 50, 0x04}, {1, 2, 3, 4, 50, 2, 3, 4, 1, 2, 3, 4}},
    // RUN does not store: index slot (0^0^0^255)%64 = 63 stays zero.
    {"RunDoesNotStore", 2, 1, {0x40, 0x3F}, {0, 0, 0, 255, 0, 0, 0, 0}},
    // Long RUN: (0 * 256 + 2) + 33 = 35 pixels.
    {"LongRun", 35, 1, {0x60, 2}, Repeat({0, 0, 0, 255}, 35)},
    // A run longer than the pixels left stops at the last pixel.
    {"RunClippedToTheImage", 1, 2, {0x5F}, {0, 0, 0, 255, 0, 0, 0, 255}},
};

class QOIFStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(QOIFStream, DecodesToItsPixels) {
    const StreamCase& c = GetParam();
    const Bytes& expected = c.pixels;
    int w = 0;
    int h = 0;
    const Bytes file = Plain(c.width, c.height, c.ops);
    EXPECT_EQ(Decode(file, &w, &h), expected);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(ImageFormat_Sniff(file.data(), static_cast<int64_t>(file.size())), IMAGE_FORMAT_QOIF);
}

// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Operations, QOIFStream, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST(QOIFDecode, CompressedFormHoldsAPlainImage) {
    // 12 header bytes and 6 of operations make 18, the size the outer header claims. COLOR sets
    // the first pixel and 0x40 repeats it once.
    const Bytes plain = Plain(2, 1, {0xFF, 10, 20, 30, 40, 0x40});
    const Bytes file = Compressed(plain, static_cast<uint32_t>(plain.size()), 2, 1);
    int w = 0;
    int h = 0;
    EXPECT_EQ(Decode(file, &w, &h), (Bytes{10, 20, 30, 40, 10, 20, 30, 40}));
    EXPECT_EQ(ImageFormat_Sniff(file.data(), static_cast<int64_t>(file.size())), IMAGE_FORMAT_QOIF);
    int infoW = 0;
    int infoH = 0;
    // The size must be readable from the compressed form too.
    ASSERT_TRUE(GetQOIFInfo(file.data(), static_cast<int>(file.size()), &infoW, &infoH));
    EXPECT_EQ(infoW, 2);
    EXPECT_EQ(infoH, 1);
}

struct DamagedCase {
    const char* name;
    Bytes file;
};

Bytes WithoutPlainMagic() {
    Bytes plain = Plain(1, 1, {0x40});
    // Flips one bit of the inner magic before compressing. The outer header and the stream stay
    // valid, so the damage can only be found after unpacking.
    plain[0] ^= 1;
    return Compressed(plain, static_cast<uint32_t>(plain.size()), 1, 1);
}

Bytes CutBzip2Stream() {
    const Bytes plain = Plain(1, 1, {0x40});
    Bytes file = Compressed(plain, static_cast<uint32_t>(plain.size()), 1, 1);
    // The last four bytes belong to the closing checksum of the bzip2 stream, so the cut leaves
    // the header and the compressed data before it whole.
    file.resize(file.size() - 4);
    return file;
}

// Each entry breaks one rule. The bound of 12 + 5 is the header plus the longest operation for one
// pixel, a COLOR with four channels. The claim of 12 is one byte less than the real 13.
const DamagedCase kDamaged[] = {
    {"ShortHeader", Bytes{0x66, 0x69, 0x6F, 0x71, 1, 0, 1, 0}},
    {"WrongMagic", Header(0x716F6967, 1, 1, 0)},
    {"ZeroWidth", Plain(0, 4, {0x40})},
    {"StreamEndsBeforeThePixels", Plain(3, 1, {0x40})},
    {"ColorCutOff", Plain(1, 1, {0xFF, 1, 2})},
    {"Diff24CutOff", Plain(1, 1, {0xE0, 0})},
    {"LongRunCutOff", Plain(40, 1, {0x60})},
    {"InnerImageWithoutThePlainMagic", WithoutPlainMagic()},
    // A plain 1 x 1 image never needs more than 12 + 5 bytes.
    {"ClaimedSizeBeyondAnyImageOfThatSize", Compressed(Plain(1, 1, {0x40}), 1u << 30, 1, 1)},
    {"ClaimedSizeSmallerThanTheStream", Compressed(Plain(1, 1, {0x40}), 12, 1, 1)},
    {"CutCompressedStream", CutBzip2Stream()},
};

class QOIFDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(QOIFDamaged, GivesNoImage) {
    // Starting from 0 proves that the reader itself sets -1 on failure.
    int w = 0;
    int h = 0;
    const Bytes& file = GetParam().file;
    EXPECT_EQ(ReadQOIF(file.data(), static_cast<int>(file.size()), &w, &h), nullptr);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

INSTANTIATE_TEST_SUITE_P(Damaged, QOIFDamaged, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

}  // namespace
