// Every fixture decodes to the pixels ImageMagick, an independent decoder,
// reads from it (fixtures/make-fixtures.sh makes both).
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "ImageTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// All fixtures share this size, so each expected file holds 7 * 5 * 4 = 140 bytes.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

// The format is both the answer expected from ImageFormat_Sniff and the choice of decoder or size
// reader.
struct Fixture {
    const char* file;
    ImageFormat format;
};

const Fixture kFixtures[] = {
    {"rgba8.png", IMAGE_FORMAT_PNG},          {"rgb8.png", IMAGE_FORMAT_PNG},
    {"rgba16.png", IMAGE_FORMAT_PNG},         {"grey8.png", IMAGE_FORMAT_PNG},
    {"grey4.png", IMAGE_FORMAT_PNG},          {"grey1.png", IMAGE_FORMAT_PNG},
    {"greyalpha.png", IMAGE_FORMAT_PNG},      {"palette.png", IMAGE_FORMAT_PNG},
    {"palette-trns.png", IMAGE_FORMAT_PNG},   {"interlaced.png", IMAGE_FORMAT_PNG},
    {"rgb.jpg", IMAGE_FORMAT_JPEG},           {"rgb444.jpg", IMAGE_FORMAT_JPEG},
    {"grey.jpg", IMAGE_FORMAT_JPEG},          {"progressive.jpg", IMAGE_FORMAT_JPEG},
    {"palette.gif", IMAGE_FORMAT_GIF},        {"interlaced.gif", IMAGE_FORMAT_GIF},
    {"transparent.gif", IMAGE_FORMAT_GIF},    {"animated.gif", IMAGE_FORMAT_GIF},
};

// The expected pixels' file: "rgba8.png" -> "rgba8-png.rgba".
std::string ExpectedName(std::string file) {
    // Only the last dot is replaced, and the name must contain one: rfind's result is used as an
    // index unchecked.
    file[file.rfind('.')] = '-';
    return file + ".rgba";
}

// The caller owns the returned buffer. The false given to DecodePNG leaves the global texture
// scale out, and the one given to ReadGIF leaves transparent pixels their palette colour, so the
// bytes can be compared exactly.
unsigned char* Decode(ImageFormat format, const Bytes& data, int* w, int* h) {
    const int size = static_cast<int>(data.size());
    switch (format) {
    case IMAGE_FORMAT_PNG: return DecodePNG(data.data(), size, w, h, false);
    case IMAGE_FORMAT_JPEG: return ReadJPEG(data.data(), size, w, h);
    case IMAGE_FORMAT_GIF: return ReadGIF(data.data(), size, w, h, false);
    default: return nullptr;
    }
}

class FixtureDecode : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureDecode, MatchesTheIndependentDecoder) {
    const Fixture& fixture = GetParam();
    const Bytes data = ReadFixture(fixture.file);
    EXPECT_EQ(ImageFormat_Sniff(data.data(), static_cast<int64_t>(data.size())), fixture.format);
    int w = 0;
    int h = 0;
    unsigned char* decoded = Decode(fixture.format, data, &w, &h);
    // Taken before the size assertions, since a failing ASSERT returns at once and would leave the
    // decoder's buffer unreleased.
    const Bytes pixels = TakePixels(decoded, w, h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    const Bytes expected = ReadFixture(ExpectedName(fixture.file));
    // Equal sizes are asserted first so that the loop can index both vectors with i.
    ASSERT_EQ(pixels.size(), expected.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Stops at the first difference. Byte 30, for example, is reported as pixel 7, channel 2:
        // blue of the first pixel in the second row.
        ASSERT_EQ(pixels[i], expected[i]) << "pixel " << i / 4 << " channel " << i % 4;
    }
}

// Size readers agree with the decoders without decoding.
TEST_P(FixtureDecode, SizeReaderGivesTheHeaderSize) {
    const Fixture& fixture = GetParam();
    const Bytes data = ReadFixture(fixture.file);
    const int size = static_cast<int>(data.size());
    // No image has a size of -1, so a reader that leaves these untouched fails below. For PNG
    // those comparisons are the only check, as the call's result is not looked at.
    int w = -1;
    int h = -1;
    switch (fixture.format) {
    case IMAGE_FORMAT_PNG: GetPNGSizeFromHeader(data.data(), size, &w, &h); break;
    case IMAGE_FORMAT_JPEG: ASSERT_TRUE(GetJPEGInfo(data.data(), size, &w, &h)); break;
    case IMAGE_FORMAT_GIF: ASSERT_TRUE(GetGIFInfo(data.data(), size, &w, &h)); break;
    default: FAIL();
    }
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureDecode, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             // GoogleTest wants names of letters, digits and underscores, with no
                             // duplicates. The extension stays in the name, so palette.png and
                             // palette.gif become palette_png and palette_gif and do not clash.
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // may hold, hence the cast.
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
