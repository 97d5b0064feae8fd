// Lays out the embedded image archive once, in static memory.
#include "Files/Support/Support_EmbeddedArt.h"
#include "Files/Support/Support_EmbeddedImages.h"
#include <cstring>

namespace {

// The directory takes 4 + 17 x 8 = 140 bytes, so it ends well before the first image at 256.
constexpr uint32_t kRawHead = 16;
constexpr uint32_t kShapeBytes = kRawHead + EMBEDDED_SHAPE_SIZE * EMBEDDED_SHAPE_SIZE * 4;          // 16400
constexpr uint32_t kFontBytes = kRawHead + EMBEDDED_FONT_WIDTH * EMBEDDED_FONT_HEIGHT * 4;          // 131088
constexpr uint32_t kPngBytes = 3018;
constexpr uint32_t kFirstImage = 256;
constexpr uint32_t kAlignment = 128;

constexpr uint32_t SizeOf(int n) { return n < 15 ? kShapeBytes : (n == 15 ? kFontBytes : kPngBytes); }
// Rounds up to the next multiple of 128: image 0 ends at 256 + 16400 = 16656, so image 1 starts at
// 16768.
constexpr uint32_t Align(uint32_t offset) { return (offset + kAlignment - 1) / kAlignment * kAlignment; }
// Each offset builds on the one before, so changing any size in SizeOf moves all later images.
constexpr uint32_t OffsetOf(int n) { return n == 0 ? kFirstImage : Align(OffsetOf(n - 1) + SizeOf(n - 1)); }
constexpr uint32_t kArchiveBytes = OffsetOf(EMBEDDED_IMAGE_COUNT - 1) + SizeOf(EMBEDDED_IMAGE_COUNT - 1);

// The array shares the images' alignment, which makes each image's address, not just its offset, a
// multiple of 128.
alignas(kAlignment) uint8_t s_archive[kArchiveBytes];

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutRawHead(uint8_t* p, uint32_t width, uint32_t height) {
    std::memcpy(p, "RAW ", 4);
    PutU32(p + 4, width);
    PutU32(p + 8, height);
    PutU32(p + 12, 0);
}

void Build() {
    PutU32(s_archive, EMBEDDED_IMAGE_COUNT);
    // Entry n holds the size at 4 + 8n and the offset at 8 + 8n, the places where the lookups read
    // them.
    for (int n = 0; n < EMBEDDED_IMAGE_COUNT; ++n) {
        PutU32(s_archive + 4 + 8 * n, SizeOf(n));
        PutU32(s_archive + 8 + 8 * n, OffsetOf(n));
    }
    for (int n = 0; n < 15; ++n) {
        uint8_t* image = s_archive + OffsetOf(n);
        PutRawHead(image, EMBEDDED_SHAPE_SIZE, EMBEDDED_SHAPE_SIZE);
        EmbeddedArt_PaintShape(n, image + kRawHead);
    }
    uint8_t* font = s_archive + OffsetOf(15);
    PutRawHead(font, EMBEDDED_FONT_WIDTH, EMBEDDED_FONT_HEIGHT);
    EmbeddedArt_PaintFont(font + kRawHead);
    EmbeddedArt_MakePng(s_archive + OffsetOf(16), kPngBytes);
}

}  // namespace

const uint8_t* EmbeddedImages_Archive() {
    // Initialising a function-local static runs Build exactly once, even when several threads make
    // the first call together.
    static const bool built = (Build(), true);
    (void)built;
    return s_archive;
}
