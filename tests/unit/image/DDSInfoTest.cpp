// DDS headers as the back end reads them for compressed textures.
#include "Files/Platform/DDSInfo.h"
#include "ImageTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Writes the value low byte first whatever the host's order: 124 becomes 7C 00 00 00. The four
// bytes must already exist, as the buffer is not grown.
void Put32(Bytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A header of the given code and size, followed by payload bytes 0, 1, 2...
Bytes DDS(const char* code, uint32_t dxgi, int width, int height, size_t payload) {
    // The DX10 code adds a 20-byte extension to the 128 bytes of magic and header. Its first word,
    // at 128, is the DXGI format; for other codes the dxgi argument is ignored.
    const size_t header = std::strcmp(code, "DX10") == 0 ? 148 : 128;
    Bytes b(header + payload, 0);
    std::memcpy(b.data(), "DDS ", 4);
    // The header's own size leaves out the 4 magic bytes: 4 + 124 = 128.
    Put32(&b, 4, 124);
    Put32(&b, 12, static_cast<uint32_t>(height));
    Put32(&b, 16, static_cast<uint32_t>(width));
    Put32(&b, 76, 32);
    Put32(&b, 80, 4);
    std::memcpy(b.data() + 84, code, 4);
    if (header == 148) Put32(&b, 128, dxgi);
    for (size_t i = 0; i < payload; ++i) b[header + i] = static_cast<uint8_t>(i);
    return b;
}

struct InfoCase {
    const char* name;
    Bytes data;
    bool read;
    int format;  // what *format holds afterwards; it starts at -7
};

// Works on its own copy, so a table row can spoil one field of an otherwise accepted header and
// the refusal points to that field.
Bytes WithWord(Bytes b, size_t at, uint32_t v) {
    Put32(&b, at, v);
    return b;
}

Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// In WrongMagic, 0x20534444 is "DDS " read as a little-endian word, and the flipped bit changes
// only its first byte. The cut at 140 falls inside the DX10 extension, past the 128 bytes that
// would do for DXT5.
const InfoCase kInfo[] = {
    {"DXT5", DDS("DXT5", 0, 8, 4, 32), true, 5},
    {"BC7", DDS("DX10", 98, 8, 4, 32), true, 16},
    {"OtherDXGIFormatKeepsTheCallersFormat", DDS("DX10", 71, 8, 4, 32), true, -7},
    {"OtherCode", DDS("DXT1", 0, 8, 4, 16), false, -7},
    {"WrongHeaderSize", WithWord(DDS("DXT5", 0, 8, 4, 32), 4, 123), false, -7},
    {"WrongPixelFormatSize", WithWord(DDS("DXT5", 0, 8, 4, 32), 76, 24), false, -7},
    {"NoFourCharacterCodeFlag", WithWord(DDS("DXT5", 0, 8, 4, 32), 80, 0x40), false, -7},
    {"WrongMagic", WithWord(DDS("DXT5", 0, 8, 4, 32), 0, 0x20534444 ^ 1), false, -7},
    {"DX10HeaderCut", Cut(DDS("DX10", 98, 8, 4, 0), 140), false, -7},
};

class DDSInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(DDSInfo, ChecksTheHeader) {
    const InfoCase& c = GetParam();
    int w = 0;
    int h = 0;
    // No expected format is negative, so -7 afterwards shows that the call left the caller's value
    // alone.
    int format = -7;
    EXPECT_EQ(GetDDSInfo(c.data.data(), static_cast<int>(c.data.size()), &w, &h, &format), c.read);
    EXPECT_EQ(format, c.format);
    if (c.read) {
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 4);
    }
}

// The names hold letters and digits only, because GoogleTest does not accept spaces in them.
INSTANTIATE_TEST_SUITE_P(Headers, DDSInfo, ::testing::ValuesIn(kInfo),
                         [](const ::testing::TestParamInfo<InfoCase>& info) { return info.param.name; });

TEST(DDSPayload, CopiesOneBytePerPixelFromAfterTheHeader) {
    // The two headers differ in length, 128 and 148 bytes, so a payload copied from the wrong
    // offset would not start at 0.
    for (const char* code : {"DXT5", "DX10"}) {
        const Bytes file = DDS(code, 98, 8, 4, 32);
        unsigned char* payload = GetDDSPayload(file.data(), static_cast<int>(file.size()), 8, 4);
        ASSERT_NE(payload, nullptr) << code;
        Bytes expected(32);
        for (int i = 0; i < 32; ++i) expected[i] = static_cast<uint8_t>(i);
        // TakePixels counts four bytes a pixel, so 8 x 1 covers the 32 payload bytes of the 8 x 4
        // image.
        EXPECT_EQ(TakePixels(payload, 8, 1), expected) << code;
    }
}

TEST(DDSPayload, ShortDataOrOtherCodesGiveNone) {
    // One byte less than the 8 * 4 = 32 needed.
    const Bytes shortFile = DDS("DXT5", 0, 8, 4, 31);
    EXPECT_EQ(GetDDSPayload(shortFile.data(), static_cast<int>(shortFile.size()), 8, 4), nullptr);
    // This payload is long enough, so only the code can cause the refusal.
    const Bytes other = DDS("DXT1", 0, 8, 4, 32);
    EXPECT_EQ(GetDDSPayload(other.data(), static_cast<int>(other.size()), 8, 4), nullptr);
}

}  // namespace
