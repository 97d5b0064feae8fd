// Platform bitmaps and the one-frame loader: pitches by format, the block a
// first lock makes, copies (onto itself too) and attached blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Platform/TBitmap.h"
#include "Platform/MemoryManager.h"

namespace {

// Makes a block with a BMP file's header fields, each two bytes earlier than in the file because
// the "BM" signature is left out: the pixel offset at 8 instead of 10, width at 16, height at 20,
// bits at 26. The size must be at least 28 for these writes to fit.
uint8_t* HeaderBlock(int32_t size, uint32_t pixelOffset, int32_t width, int32_t height, uint16_t bits) {
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(size), __FILE__, __LINE__, true));
    std::memcpy(block + 8, &pixelOffset, 4);
    std::memcpy(block + 16, &width, 4);
    std::memcpy(block + 20, &height, 4);
    std::memcpy(block + 26, &bits, 2);
    return block;
}

TEST(PlatformBitmap, FormatCodesAndPitches) {
    struct Case {
        int32_t bits, format, pitchAt10;
    };
    // Rows are not padded: ten 24-bit pixels take 30 bytes, where a BMP file would round up to 32.
    // Depths without a code of their own, such as 12 and 0, fall back to format 7, the 32-bit one.
    const Case cases[] = {{1, 1, 1}, {4, 2, 5}, {8, 3, 10}, {15, 4, 20}, {16, 5, 20}, {24, 6, 30}, {32, 7, 40},
                          {12, 7, 40}, {0, 7, 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(TBitmap_FormatFromBPP(c.bits), c.format) << c.bits;
        TBitmap b;
        b.SetWidth(10);
        b.SetFormat(c.format);
        EXPECT_EQ(b.Pitch(), c.pitchAt10) << c.bits;
    }
}

TEST(PlatformBitmap, FirstLockMakesAClearedBlockTheSecondReuses) {
    std::unique_ptr<TBitmap> b(TBitmap_Create());
    EXPECT_EQ(b->GetFormat(), 7);
    EXPECT_EQ(b->GetWidth(), 0);
    EXPECT_EQ(b->ChangeCount(), -1);
    b->SetWidth(10);
    b->SetHeight(4);
    b->SetFormat(7);
    // The count starts at -1 and each of the three setters adds one.
    EXPECT_EQ(b->ChangeCount(), 2);
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    uint8_t* pixels = b->Lock(2, &row, &pitch);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pitch, 40);
    // 52 bytes of header and 4 rows of 40 bytes make 212. Row 2 therefore starts 80 bytes into the
    // pixels.
    EXPECT_EQ(b->BlockSize(), 212);
    EXPECT_EQ(pixels, b->Block() + 52);
    EXPECT_EQ(row, pixels + 80);
    for (int i = 0; i < 160; ++i) ASSERT_EQ(pixels[i], 0) << i;
    // Both output pointers may be null, and the same address shows that no new block was made.
    EXPECT_EQ(b->Lock(0, nullptr, nullptr), pixels);
}

TEST(PlatformBitmap, LoaderFramesAreIndependentCopies) {
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(rgba.data(), 2, 1));
    EXPECT_EQ(loader->GetFrameCount(), 1);
    // The only valid index is 0; one past the end and a negative one both give null.
    EXPECT_EQ(loader->GetFrame(1), nullptr);
    EXPECT_EQ(loader->GetFrame(-1), nullptr);
    // The caller owns each frame, so the unique_ptrs delete them.
    std::unique_ptr<TBitmap> a(loader->GetFrame(0)), b(loader->GetFrame(0));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetWidth(), 2);
    EXPECT_EQ(a->GetHeight(), 1);
    EXPECT_EQ(a->GetFormat(), 7);
    EXPECT_EQ(a->Pitch(), 8);
    uint8_t* pa = a->Lock(0, nullptr, nullptr);
    EXPECT_EQ(pa, a->Block() + 52);
    EXPECT_EQ(std::vector<uint8_t>(pa, pa + 8), rgba);
    // Writing through one frame must leave the other alone, which fails if they share a block.
    pa[0] = 99;
    EXPECT_EQ(b->Lock(0, nullptr, nullptr)[0], 1);
    // A zero width gives a loader without frames instead of a null loader.
    std::unique_ptr<BitmapLoader> empty(BitmapLoader_Create(rgba.data(), 0, 5));
    EXPECT_EQ(empty->GetFrameCount(), 0);
    EXPECT_EQ(empty->GetFrame(0), nullptr);
}

TEST(PlatformBitmap, CopyOfAFileStyleBlockReadsItsHeader) {
    // A block laid out as a BMP file: the pixel offset 54 counts from the
    // signature the block does not hold.
    // Attach takes the offset as it is and the format as 32 bits, so the
    // block is made large enough for 3 x 2 pixels of 4 bytes after byte 54.
    TBitmap file;
    file.Attach(HeaderBlock(54 + 3 * 2 * 4, 54, 3, 2, 24), 54 + 3 * 2 * 4);
    ASSERT_NE(file.Block(), nullptr);
    // The pixels are found through the offset stored in the header, not at the fixed 52 bytes of
    // blocks the bitmap makes itself.
    EXPECT_EQ(file.Lock(0, nullptr, nullptr), file.Block() + 54);
    TBitmap copy;
    copy.CopyFrom(&file);
    ASSERT_NE(copy.Block(), nullptr);
    EXPECT_EQ(copy.Lock(0, nullptr, nullptr), copy.Block() + 52);
    // The copy takes its depth from the header: 24 bits is format 6, with a pitch of 3 * 3 = 9.
    // Its pixels move to the usual 52.
    EXPECT_EQ(copy.GetFormat(), 6);
    EXPECT_EQ(copy.Pitch(), 9);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetHeight(), 2);
}

TEST(PlatformBitmap, ProgramBlocksKeepTheirPixelsThroughCopiesAndSelfCopies) {
    const std::vector<uint8_t> rgba = {10, 20, 30, 40, 50, 60, 70, 80};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(rgba.data(), 1, 2));
    std::unique_ptr<TBitmap> frame(loader->GetFrame(0));
    TBitmap copy;
    copy.CopyFrom(frame.get());
    const uint8_t* p = copy.Lock(0, nullptr, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), rgba);
    const int32_t before = frame->ChangeCount();
    // A copy that dropped the old block before reading the source would lose the pixels here. It
    // still counts as one change.
    frame->CopyFrom(frame.get());
    EXPECT_EQ(frame->ChangeCount(), before + 1);
    p = frame->Lock(0, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), rgba);
    EXPECT_EQ(frame->GetFormat(), 7);
}

TEST(PlatformBitmap, BlocksWhosePixelsLeaveThemAreRefused) {
    struct Case {
        const char* what;
        int32_t size;
        uint32_t offset;
        int32_t width, height;
    };
    // The first case is one byte short: 2 x 2 pixels of 4 bytes need 16, and 15 follow the header.
    // In the last, 4 * 0x7FFFFFFF bytes overflow 32 bits, so a wrapped product must not pass as
    // fitting.
    const Case cases[] = {
        {"rows past the end", 52 + 15, 52, 2, 2},
        {"offset past the end", 60, 4000, 1, 1},
        {"negative width", 60, 52, -2, 1},
        {"negative height", 60, 52, 1, -1},
        {"huge height", 60, 52, 1, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        TBitmap b;
        b.Attach(HeaderBlock(std::max(c.size, 52), c.offset, c.width, c.height, 32), c.size);
        EXPECT_EQ(b.Block(), nullptr) << c.what;
    }
    TBitmap small;
    // The block really has 52 bytes, but the size passed is 20, too few for the header fields. The
    // size given to Attach is what counts.
    small.Attach(HeaderBlock(52, 52, 1, 1, 32), 20);
    EXPECT_EQ(small.Block(), nullptr);
}

TEST(PlatformBitmap, ALockTooLargeToHoldGivesNull) {
    TBitmap b;
    // 2^20 x 2^20 pixels of 4 bytes are 2^42 bytes, far beyond a 32-bit size. The negative width
    // below must give null as well.
    b.SetWidth(1 << 20);
    b.SetHeight(1 << 20);
    EXPECT_EQ(b.Lock(0, nullptr, nullptr), nullptr);
    b.SetWidth(-3);
    b.SetHeight(2);
    EXPECT_EQ(b.Lock(0, nullptr, nullptr), nullptr);
}

}  // namespace
