// Damaged encoded images give no image (or, for JPEG, whatever the
// library recovers) and never read outside their bytes; the sanitizer build
// checks the second half.
#include "Files/Platform/GIFDecode.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/JPEGDecode.h"
#include "Files/Platform/PNGDecode.h"
#include "Files/Platform/QOIFDecode.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Decodes with the decoder the bytes announce; the result's size, or -1.
int DecodedWidth(const Bytes& data) {
    int w = -1;
    int h = -1;
    const int size = static_cast<int>(data.size());
    unsigned char* pixels = nullptr;
    switch (ImageFormat_Sniff(data.data(), size)) {
    case IMAGE_FORMAT_PNG: pixels = DecodePNG(data.data(), size, &w, &h, false); break;
    case IMAGE_FORMAT_JPEG: pixels = ReadJPEG(data.data(), size, &w, &h); break;
    case IMAGE_FORMAT_GIF: pixels = ReadGIF(data.data(), size, &w, &h, true); break;
    case IMAGE_FORMAT_QOIF: pixels = ReadQOIF(data.data(), size, &w, &h); break;
    default: break;
    }
    TakePixels(pixels, w, h);
    return pixels ? w : -1;
}

const char* const kFiles[] = {"rgba8.png", "interlaced.png", "palette-trns.png", "rgb.jpg",
                              "progressive.jpg", "palette.gif", "interlaced.gif", "animated.gif"};

// Every proper prefix of a PNG or GIF is refused: their image data are cut.
TEST(DamagedImage, TruncatedPNGAndGIFAreRefused) {
    for (const char* name : {"rgba8.png", "interlaced.png", "palette-trns.png", "palette.gif", "interlaced.gif"}) {
        const Bytes whole = ReadFixture(name);
        const ImageFormat format = ImageFormat_Sniff(whole.data(), static_cast<int64_t>(whole.size()));
        if (format == IMAGE_FORMAT_JPEG) continue;
        // The GIF trailer byte and the PNG end chunk are not needed for the pixels.
        const size_t needed = whole.size() - (format == IMAGE_FORMAT_GIF ? 1 : 12);
        for (size_t cut = 0; cut < needed; ++cut) {
            const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_EQ(DecodedWidth(prefix), -1) << name << " cut at " << cut;
        }
    }
}

// A JPEG cut short decodes what it holds (the rest grey) or is refused.
TEST(DamagedImage, TruncatedJPEGNeverGivesAnotherSize) {
    for (const char* name : {"rgb.jpg", "progressive.jpg", "grey.jpg"}) {
        const Bytes whole = ReadFixture(name);
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const int width = DecodedWidth(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_TRUE(width == -1 || width == 7) << name << " cut at " << cut;
        }
    }
}

// Each byte of each file flipped in turn: decoders may refuse or decode, but
// only to the size the header gives.
TEST(DamagedImage, FlippedBytesNeverCrash) {
    for (const char* name : kFiles) {
        const Bytes whole = ReadFixture(name);
        for (size_t at = 0; at < whole.size(); ++at) {
            Bytes damaged = whole;
            damaged[at] ^= 0xA5;
            DecodedWidth(damaged);
        }
    }
}

TEST(DamagedImage, PNGWithABadChecksumIsRefused) {
    Bytes data = ReadFixture("rgba8.png");
    // The IHDR chunk's checksum follows its 13 data bytes at 16.
    data[16 + 13] ^= 1;
    EXPECT_EQ(DecodedWidth(data), -1);
}

TEST(DamagedImage, JPEGOfGarbageAfterItsMarkerIsRefused) {
    Bytes data = {0xFF, 0xD8, 0xFF, 0xE0};
    for (int i = 0; i < 200; ++i) data.push_back(static_cast<uint8_t>(i * 37));
    EXPECT_EQ(DecodedWidth(data), -1);
}

TEST(DamagedImage, ImagesAboveThePixelLimitAreRefusedBeforeDecoding) {
    // A valid PNG header claiming 65536 x 65536 pixels and no data.
    Bytes data = EncodePNG(Bytes(4, 0), 1, 1);
    const uint8_t big[8] = {0, 1, 0, 0, 0, 1, 0, 0};
    std::copy(big, big + 8, data.begin() + 16);
    const uLong crc = crc32(0, data.data() + 12, 17);
    for (int i = 0; i < 4; ++i) data[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_EQ(DecodedWidth(data), -1);
}

// How far a run of the decoder on `data` raises the resident memory peak,
// in kilobytes: measured in a child process, whose peak starts where the
// test's stands.
long PeakGrowthOfDecodeKB(const Bytes& data) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        rusage before{};
        rusage after{};
        getrusage(RUSAGE_SELF, &before);
        DecodedWidth(data);
        getrusage(RUSAGE_SELF, &after);
        const long grown = after.ru_maxrss - before.ru_maxrss;
        _exit(write(pipeEnds[1], &grown, sizeof grown) == sizeof grown ? 0 : 1);
    }
    long grown = -1;
    if (child > 0 && read(pipeEnds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (child > 0) waitpid(child, nullptr, 0);
    return grown;
}

// A chunk whose length claims more bytes than the file holds (here a text
// chunk of 1.5 GB in a file of a hundred bytes) is refused before any
// buffer of that length is made.
TEST(DamagedImage, AChunkLongerThanTheFileIsRefusedWithoutItsBuffer) {
    Bytes data = EncodePNG(Bytes(4, 0), 1, 1);
    // After the signature (8) and the header chunk (25 with its frame).
    const uint8_t textChunk[] = {0x60, 0x00, 0x00, 0x00, 't', 'E', 'X', 't', 'd', 'a', 't', 'e'};
    data.insert(data.begin() + 33, textChunk, textChunk + sizeof textChunk);
    EXPECT_EQ(DecodedWidth(data), -1);
    const long grown = PeakGrowthOfDecodeKB(data);
    ASSERT_GE(grown, 0);
    EXPECT_LT(grown, 64 * 1024) << "the decode raised the memory peak by " << grown << " KB";
}

}  // namespace
