// 32-bit bitmaps: construction, conversions from platform bitmaps, strip
// frames, the background, bleeding and smoothing passes, alpha from another
// bitmap, resizing and visible bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Platform/Bitmap32.h"
#include "Files/Platform/TBitmap.h"

namespace {

constexpr uint32_t kBitmapWhite = 0xFFFFFFFFu;
constexpr uint32_t kBitmapRed = 0xFF0000FFu;  // bytes R, G, B, A in memory

// A bitmap of the given pixels (row major).
CBitmap32 MakeBitmap(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    CBitmap32 b(w, h, 0);
    std::memcpy(b.Pixels(), pixels.data(), pixels.size() * 4);
    return b;
}

std::vector<uint32_t> BitmapPixels(const CBitmap32& b) {
    return std::vector<uint32_t>(b.Pixels(), b.Pixels() + static_cast<size_t>(b.GetWidth()) * b.GetHeight());
}

// A platform bitmap of the format holding the bytes as its rows.
std::unique_ptr<TBitmap> PlatformOf(int32_t format, int32_t w, int32_t h, const std::vector<uint8_t>& bytes) {
    auto b = std::make_unique<TBitmap>();
    b->SetFormat(format);
    b->SetWidth(w);
    b->SetHeight(h);
    std::memcpy(b->Lock(0, nullptr, nullptr), bytes.data(), bytes.size());
    return b;
}

TEST(Bitmap32, SolidColourSwapsItsBytesAndClampsTheSize) {
    const CBitmap32 b(0, -5, 0x123456);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetWidth(), 1);
    EXPECT_EQ(b.GetHeight(), 1);
    EXPECT_EQ(b.ByteSize(), 4);
    EXPECT_EQ(b.Pixels()[0], 0xFF563412u);
    EXPECT_FALSE(CBitmap32(1 << 20, 1 << 20, 0).IsValid());
}

TEST(Bitmap32, StripFramesMustLieInsideTheStrip) {
    std::vector<uint32_t> strip(6 * 2);
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = 0xFF000000u | static_cast<uint32_t>(i);
    const CBitmap32 s = MakeBitmap(6, 2, strip);
    const CBitmap32 frame = CBitmap32::FromStripFrame(s, 2, 0, 2, 2);
    ASSERT_TRUE(frame.IsValid());
    EXPECT_EQ(BitmapPixels(frame), (std::vector<uint32_t>{strip[2], strip[3], strip[8], strip[9]}));
    struct Case {
        int32_t x, y, w, h;
    };
    for (const Case c : {Case{5, 0, 2, 2}, Case{0, 1, 1, 2}, Case{-1, 0, 1, 1}, Case{0, 0, 0, 1}}) {
        EXPECT_FALSE(CBitmap32::FromStripFrame(s, c.x, c.y, c.w, c.h).IsValid()) << c.x << "," << c.y;
    }
    EXPECT_FALSE(CBitmap32::FromStripFrame(CBitmap32(), 0, 0, 1, 1).IsValid());
}

TEST(Bitmap32, ConversionsByFormat) {
    // Format 6: three bytes a pixel; format 7: four with the fourth ignored
    // or kept; other formats and null give invalid bitmaps.
    auto rgb = PlatformOf(6, 2, 1, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(BitmapPixels(CBitmap32::FromTBitmapOpaque(rgb.get(), false, false)),
              (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
    auto rgba = PlatformOf(7, 2, 1, {1, 2, 3, 0, 4, 5, 6, 9});
    EXPECT_EQ(BitmapPixels(CBitmap32::FromTBitmap(rgba.get(), false, false)),
              (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
    EXPECT_EQ(BitmapPixels(CBitmap32::FromTBitmapEx(rgba.get(), true, true, true)),
              (std::vector<uint32_t>{0x00030201u, 0x09060504u}));
    auto grey = PlatformOf(3, 4, 1, {1, 2, 3, 4});
    EXPECT_FALSE(CBitmap32::FromTBitmapOpaque(grey.get(), false, false).IsValid());
    EXPECT_FALSE(CBitmap32::FromTBitmapRemoveBack(rgb.get(), false, false).IsValid());
    EXPECT_FALSE(CBitmap32::FromTBitmap(nullptr, false, false).IsValid());
    EXPECT_FALSE(CBitmap32::FromTBitmapRemoveBack(nullptr, false, false).IsValid());
}

TEST(Bitmap32, RemovingAWhiteBackgroundBleedsTheNeighboursColour) {
    // W W W
    // W R W
    // W W W   (bottom-left white is the key)
    CBitmap32 b = MakeBitmap(3, 3, {kBitmapWhite, kBitmapWhite, kBitmapWhite, kBitmapWhite, kBitmapRed, kBitmapWhite, kBitmapWhite, kBitmapWhite, kBitmapWhite});
    b.RemoveBackground();
    const uint32_t redColour = kBitmapRed & 0xFFFFFFu;
    EXPECT_EQ(BitmapPixels(b), (std::vector<uint32_t>{0xFFFFFFu, redColour, 0xFFFFFFu, redColour, kBitmapRed, redColour,
                                                  0xFFFFFFu, redColour, 0xFFFFFFu}));
}

TEST(Bitmap32, BleedingTriesLeftRightUpDown) {
    const uint32_t t = 0, a = 0xFF0000AAu, bb = 0xFF0000BBu, c = 0xFF0000CCu;
    CBitmap32 b = MakeBitmap(3, 2, {bb, t, c, t, a, t});
    b.BleedTransparent();
    // Row 0: the middle pixel takes its left neighbour. Row 1: the left pixel
    // has no visible left... its right is a; the right pixel takes a (left).
    EXPECT_EQ(BitmapPixels(b), (std::vector<uint32_t>{bb, 0xBBu, c, 0xAAu, a, 0xAAu}));
    CBitmap32 column = MakeBitmap(1, 3, {t, t, a});
    column.BleedTransparent();
    // The first pixel has no visible neighbour: a pixel bled earlier in the
    // pass is still transparent and never a source.
    EXPECT_EQ(BitmapPixels(column), (std::vector<uint32_t>{0u, 0xAAu, a}));
}

TEST(Bitmap32, SmoothingLowersTheAlphaAroundTransparentPixels) {
    const uint32_t o = 0xFF112233u, low = 0x1F112233u;
    CBitmap32 b = MakeBitmap(3, 3, {o, o, low, o, 0x00112233u, o, o, o, o});
    b.SmoothEdges();
    const uint32_t s = 0xDF112233u;
    EXPECT_EQ(BitmapPixels(b), (std::vector<uint32_t>{s, s, low, s, 0x00112233u, s, s, s, s}));
    // A pixel brought to 0 counts as transparent when the scan reaches it.
    CBitmap32 chain = MakeBitmap(3, 1, {0, 0x20000000u, 0xFF000000u});
    chain.SmoothEdges();
    EXPECT_EQ(BitmapPixels(chain), (std::vector<uint32_t>{0, 0, 0xDF000000u}));
}

TEST(Bitmap32, AlphaFromAnotherBitmapsGreyLevelOverTheCommonArea) {
    CBitmap32 b = MakeBitmap(2, 2, {0xFF000001u, 0x40000002u, 0xFF000003u, 0xFF000004u});
    const CBitmap32 mask = MakeBitmap(1, 2, {0xFF0A141Eu, 0xFFFFFFFFu});
    b.SetAlphaFrom(&mask);
    // (0x1E + 0x14 + 0x0A) / 3 = 20; the second column is outside the mask.
    EXPECT_EQ(BitmapPixels(b), (std::vector<uint32_t>{0x14000001u, 0x40000002u, 0xFF000003u, 0xFF000004u}));
    b.SetAlphaFrom(nullptr);
    EXPECT_EQ(b.Pixels()[0], 0x14000001u);
}

TEST(Bitmap32, NearestResize) {
    CBitmap32 b = MakeBitmap(2, 2, {1, 2, 3, 4});
    const std::vector<uint32_t> before = BitmapPixels(b);
    b.Resize(2, 2);
    EXPECT_EQ(BitmapPixels(b), before);
    b.Resize(4, 4);
    EXPECT_EQ(b.ByteSize(), 64);
    EXPECT_EQ(BitmapPixels(b), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    b.Resize(1, 1);
    EXPECT_EQ(BitmapPixels(b), (std::vector<uint32_t>{1}));
    b.Resize(0, 3);
    EXPECT_EQ(b.GetWidth(), 1);
}

TEST(Bitmap32, VisibleBounds) {
    struct Case {
        const char* what;
        int32_t w, h;
        std::vector<uint32_t> pixels;
        Bitmap32Box box;
    };
    const Case cases[] = {
        {"transparent 10 x 10", 10, 10, std::vector<uint32_t>(100, 0x00FFFFFFu), {0, 0, 0, 0}},
        {"transparent 1 x 5", 1, 5, std::vector<uint32_t>(5, 0u), {0, 4, 0, 0}},
        {"one pixel", 3, 3, {0, 0, 0, 0, 0, 0, 0, 0x01000000u, 0}, {1, 2, 1, 2}},
        {"two corners", 4, 2, {0xFF000000u, 0, 0, 0, 0, 0, 0, 0xFF000000u}, {0, 0, 3, 1}},
        // The left edge comes from one row, the right from another, under an empty row.
        {"a step", 5, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0x80000000u, 0, 0, 0x80000000u, 0x80000000u, 0, 0, 0, 0, 0, 0, 0},
         {1, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        const Bitmap32Box box = MakeBitmap(c.w, c.h, c.pixels).GetBBox();
        EXPECT_EQ(box.left, c.box.left) << c.what;
        EXPECT_EQ(box.top, c.box.top) << c.what;
        EXPECT_EQ(box.right, c.box.right) << c.what;
        EXPECT_EQ(box.bottom, c.box.bottom) << c.what;
    }
    const Bitmap32Box none = CBitmap32().GetBBox();
    EXPECT_EQ(none.left + none.top + none.right + none.bottom, 0.0f);
}

TEST(Bitmap32, BackToAPlatformBitmap) {
    const CBitmap32 b = MakeBitmap(2, 1, {0x04030201u, 0x08070605u});
    std::unique_ptr<TBitmap> t(b.ToTBitmap());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetFormat(), 7);
    EXPECT_EQ(t->GetWidth(), 2);
    const uint8_t* p = t->Lock(0, nullptr, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(CBitmap32().ToTBitmap(), nullptr);
    // Edits of an invalid bitmap do nothing.
    CBitmap32 invalid;
    invalid.RemoveBackground();
    invalid.SmoothEdges();
    invalid.Resize(3, 3);
    EXPECT_FALSE(invalid.IsValid());
}

}  // namespace
