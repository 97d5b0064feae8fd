// Sprites holding frame bitmaps: box modes, manual boxes, masks rebuilt from
// the bitmaps and by sprite_collision_mask, frame rectangles and handles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

// Checks the picture-dependent side of CSprite: boxes, masks, frame rectangles and handles derived
// from frame bitmaps. Text pictures become bitmaps in FrameOf, RuntimeSprite turns them into a
// sprite with its box set, a test then changes a mode, box or shape, and FrameMaskText and
// ExpectRect read the result back. Mask text is laid out by the current box, so expected strings
// change shape whenever the box does. Apart from the bit-setting test, each test builds its own
// sprites, so nothing carries over between them.
constexpr uint32_t kFrameSolid = 0xFF000000u;

// A frame drawn as rows of '#' (solid) and '.' (transparent); other digits
// are alphas of n * 16.
CBitmap32 FrameOf(const std::vector<std::string>& rows) {
    // The rows must not be empty and must be equally long, because the width comes from the first
    // row and the loop indexes every row up to it.
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    CBitmap32 b = CBitmap32::Blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // Colour stays zero and only alpha is set: '4' gives 4 * 16 = 64, stored as
            // 0x40000000. The cast comes before the shift so that '8' and '9' (alpha 128 and 144)
            // don't shift into the sign bit of an int.
            b.Pixels()[y * w + x] = c == '#' ? kFrameSolid : c == '.' ? 0u : static_cast<uint32_t>((c - '0') * 16) << 24;
        }
    return b;
}

// A run-time sprite of those frames, its box computed automatically.
std::unique_ptr<CSprite> RuntimeSprite(const std::vector<std::vector<std::string>>& frames) {
    auto s = std::make_unique<CSprite>();
    for (const auto& f : frames) s->frameBitmaps.push_back(FrameOf(f));
    s->frameCount = static_cast<int32_t>(frames.size());
    // The size is taken from frame 0, so at least one frame is required.
    s->width = s->frameBitmaps[0].GetWidth();
    s->height = s->frameBitmaps[0].GetHeight();
    // Runs last because the box is worked out from the bitmaps, and the radius that the first test
    // reads also depends on the size set above.
    s->ComputeBBox();
    return s;
}

// Writes the box pixels row by row, both edges included, ending each row with '|'. MaskPixel
// answers true for a null mask, so a sprite without masks would read as all '#'.
std::string FrameMaskText(const CSprite& s, int frame) {
    std::string out;
    const uint8_t* mask = s.GetMask(frame);
    for (int y = static_cast<int>(s.bbox.top); y <= static_cast<int>(s.bbox.bottom); ++y) {
        for (int x = static_cast<int>(s.bbox.left); x <= static_cast<int>(s.bbox.right); ++x)
            out += s.MaskPixel(x, y, mask) ? '#' : '.';
        out += '|';
    }
    return out;
}

void ExpectRect(const SpriteRect& r, float l, float t, float rt, float b, const char* what) {
    EXPECT_EQ(r.left, l) << what;
    EXPECT_EQ(r.top, t) << what;
    EXPECT_EQ(r.right, rt) << what;
    EXPECT_EQ(r.bottom, b) << what;
}

TEST(SpriteFrames, AutomaticBoxSpansTheVisiblePixelsOfAllFrames) {
    // The visible pixels are (1, 1) in the first frame and (2, 2) in the second; the box is their
    // union with inclusive edges.
    auto s = RuntimeSprite({{"....", ".#..", "....", "...."}, {"....", "....", "..#.", "...."}});
    ExpectRect(s->bbox, 1, 1, 2, 2, "two frames");
    EXPECT_EQ(s->radius, 6);  // ceil(sqrt(4 * 4 + 4 * 4)) from origin (0, 0)
    // A fully transparent frame contributes the all-zero box, pulling left
    // and top to 0.
    auto t = RuntimeSprite({{"....", "....", "..#.", "...."}, {"....", "....", "....", "...."}});
    ExpectRect(t->bbox, 0, 0, 2, 2, "with a transparent frame");
    // Without background removal the automatic box still fits the frames.
    t->transparent = false;
    t->ComputeBBox();
    ExpectRect(t->bbox, 0, 0, 2, 2, "not transparent");
}

TEST(SpriteFrames, BoxModesAndManualBoxes) {
    auto s = RuntimeSprite({{"....", ".##.", "....", "...."}});
    ExpectRect(s->bbox, 1, 1, 2, 1, "automatic");
    // Mode 3 is not accepted, so the sprite stays in automatic mode 0.
    s->SetBBoxMode(3);
    EXPECT_EQ(s->bboxMode, 0);
    // Switching to mode 1 recomputes the box at once: a 4 x 4 image gives 0..3 both ways.
    s->SetBBoxMode(1);
    ExpectRect(s->bbox, 0, 0, 3, 3, "full image");
    // A manual box is refused outside manual mode.
    s->SetBBoxManual({0, 0, 1, 1});
    ExpectRect(s->bbox, 0, 0, 3, 3, "manual refused");
    s->SetBBoxMode(2);
    ExpectRect(s->bbox, 0, 0, 3, 3, "manual keeps the box");
    // Masks exist before the box changes, so the text below shows that SetBBoxManual rebuilds them
    // itself: box row 1 holds the two solid pixels, row 2 none.
    s->BuildMasks();
    s->SetBBoxManual({1, 1, 2, 2});
    ExpectRect(s->bbox, 1, 1, 2, 2, "manual");
    EXPECT_EQ(FrameMaskText(*s, 0), "##|..|");
    // The same box again leaves the masks as they are.
    const uint8_t* mask = s->GetMask(0);
    s->SetBBoxManual({1, 1, 2, 2});
    // Comparing the pointer rather than the bits shows that the mask storage was not replaced.
    EXPECT_EQ(s->GetMask(0), mask);
}

TEST(SpriteFrames, MasksAreBuiltOnlyForPreciseTransparentSpritesWithBitmaps) {
    auto s = RuntimeSprite({{"#..", ".#.", "..#"}, {"..#", ".#.", "#.."}});
    s->BuildMasks();
    EXPECT_EQ(s->maskCount, 2);
    EXPECT_EQ(FrameMaskText(*s, 0), "#..|.#.|..#|");
    EXPECT_EQ(FrameMaskText(*s, 1), "..#|.#.|#..|");
    // Frame -1 wraps to the last of the two frames.
    EXPECT_EQ(FrameMaskText(*s, -1), FrameMaskText(*s, 1));
    // Assigning the kind alone leaves the masks in place; the next BuildMasks drops them.
    s->collisionKind = COLLISION_BBOX;
    s->BuildMasks();
    EXPECT_EQ(s->maskCount, 0);
    EXPECT_EQ(s->GetMask(0), nullptr);
}

TEST(SpriteFrames, CollisionMaskTolerancesAndShapes) {
    // Alphas: '#' 255, '4' 64, '.' 0.
    const std::vector<std::string> rows = {".....", ".444.", ".4#4.", ".444.", "....."};
    // One CollisionMask call and what it should leave behind. The box argument matters for mode 2,
    // and the tolerance is an alpha shifted to the top byte, like the pixels it is compared with.
    struct Case {
        const char* what;
        int32_t mode;
        SpriteRect box;
        MaskShape shape;
        uint32_t tolerance;
        SpriteRect expectBox;
        const char* mask;  // null: no mask list
    };
    // The alpha must exceed the tolerance: at 64 the '4' pixels drop out and only the centre (2,
    // 2) is left. At 255 nothing passes, so the box falls back to the single pixel (0, 0), which
    // is clear. A manual box is clamped to the image for a precise mask but left as given for an
    // ellipse.
    const Case cases[] = {
        {"precise at 0", 0, {}, MASK_PRECISE, 0, {1, 1, 3, 3}, "###|###|###|"},
        {"precise above 64", 0, {}, MASK_PRECISE, 64u << 24, {2, 2, 2, 2}, "#|"},
        {"tolerance 255", 0, {}, MASK_PRECISE, 255u << 24, {0, 0, 0, 0}, ".|"},
        {"rectangle", 1, {}, MASK_RECTANGLE, 0, {0, 0, 4, 4}, nullptr},
        {"manual clamped", 2, {-5, -5, 1000, 1000}, MASK_PRECISE, 0, {0, 0, 4, 4}, nullptr},
        {"manual ellipse kept", 2, {-5, -5, 1000, 1000}, MASK_ELLIPSE, 0, {-5, -5, 1000, 1000}, nullptr},
        {"ellipse 5 x 5", 1, {}, MASK_ELLIPSE, 0, {0, 0, 4, 4}, ".###.|#####|#####|#####|.###.|"},
        {"diamond 5 x 5", 1, {}, MASK_DIAMOND, 0, {0, 0, 4, 4}, "..#..|.###.|#####|.###.|..#..|"},
    };
    for (const Case& c : cases) {
        // A fresh sprite for each case, since CollisionMask changes the mode, box and masks.
        auto s = RuntimeSprite({rows});
        s->CollisionMask(true, c.mode, c.box, c.shape, c.tolerance);
        ExpectRect(s->bbox, c.expectBox.left, c.expectBox.top, c.expectBox.right, c.expectBox.bottom, c.what);
        EXPECT_EQ(s->bboxMode, c.mode) << c.what;
        if (c.shape == MASK_RECTANGLE) {
            EXPECT_EQ(s->maskCount, 0) << c.what;
        }
        // The manual cases skip the text; the unclamped box alone would draw 1006 x 1006
        // characters.
        if (c.mask != nullptr) {
            EXPECT_EQ(FrameMaskText(*s, 0), c.mask) << c.what;
        }
    }
}

TEST(SpriteFrames, SharedMaskServesEveryFrame) {
    auto s = RuntimeSprite({{"#.", ".."}, {"..", ".#"}});
    // The first argument asks for separate masks. With false, the one mask comes from frame 0
    // alone; a union of both frames would read "#.|.#|".
    s->CollisionMask(false, 1, {}, MASK_PRECISE, 0);
    EXPECT_FALSE(s->separateMasks);
    EXPECT_EQ(FrameMaskText(*s, 0), "#.|..|");
    EXPECT_EQ(FrameMaskText(*s, 1), FrameMaskText(*s, 0));
}

TEST(SpriteFrames, GameFileEntriesKeepTheirMasks) {
    auto s = RuntimeSprite({{"#."}});
    TPE entry{};
    TPE* entries[1] = {&entry};
    s->pageEntries = entries;
    const int32_t before = s->bboxMode;
    // Mode 1 differs from the sprite's present mode 0, so an unchanged mode shows that the whole
    // call was refused, not just the mask build.
    s->CollisionMask(true, 1, {}, MASK_PRECISE, 0);
    EXPECT_EQ(s->maskCount, 0);
    EXPECT_EQ(s->bboxMode, before);
    s->CreateTPEs();
    EXPECT_EQ(s->pageEntries[0], &entry);
    s->CreateTextures();
    EXPECT_TRUE(s->ownTextures.empty());
    // The entries are locals destroyed before the sprite, so it must let go of them first.
    s->pageEntries = nullptr;
}

TEST(SpriteFrames, OwnPageEntriesCoverTheFramesAndAreCroppedByAnAutomaticMask) {
    auto s = RuntimeSprite({{"....", ".#..", "..#.", "...."}, {"....", "....", "....", "...."}});
    s->ownTextures = {-1, -1};
    s->CreateTPEs();
    ASSERT_TRUE(s->ownsPageEntries);
    // This pointer is used across both passes below, which relies on CollisionMask cropping the
    // entry in place.
    const TPE* e = s->pageEntries[0];
    EXPECT_EQ(e->width, 4);
    EXPECT_EQ(e->untrimmedHeight, 4);
    ExpectRect(s->GetFrameRect(0), 0, 0, 4, 4, "full frame");
    // Once the sprite has its own entries, the handle is the entry's address and not the value in
    // ownTextures; -1 wraps to frame 1.
    EXPECT_EQ(s->GetFrameTexture(-1), reinterpret_cast<intptr_t>(s->pageEntries[1]));
    // The second pass must give the same crop, so cropping has to start from the full frame and
    // not from the earlier crop.
    for (int pass = 0; pass < 2; ++pass) {
        s->CollisionMask(true, 0, {}, MASK_PRECISE, 0);
        EXPECT_EQ(e->x, 1) << pass;
        EXPECT_EQ(e->y, 1) << pass;
        EXPECT_EQ(e->cropWidth, 2) << pass;
        EXPECT_EQ(e->height, 2) << pass;
        // Right and bottom are exclusive here, 1 + 2 = 3, unlike the inclusive edges of bbox.
        ExpectRect(s->GetFrameRect(0), 1, 1, 3, 3, "cropped");
    }
    const TPE* empty = s->pageEntries[1];
    // A fully transparent frame keeps a crop one pixel wide instead of zero.
    EXPECT_EQ(empty->cropWidth, 1);
    EXPECT_EQ(empty->xOffset, 0);
    // GetFrameRect does not wrap the frame number as GetFrameTexture does.
    ExpectRect(s->GetFrameRect(2), 0, 0, 0, 0, "out of range");
}

TEST(SpriteFrames, FrameBitmapsAndTextureHandles) {
    auto s = RuntimeSprite({{"#.", ".#"}, {"..", "##"}, {"#.", ".."}, {"..", ".."}});
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<TBitmap> b(s->GetFrameBitmap(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFormat(), 7);
    const uint8_t* p = b->Lock(0, nullptr, nullptr);
    EXPECT_EQ(p[3], 0);
    // Four bytes a pixel with alpha last: row 1 of a bitmap two pixels wide starts at byte 8, so
    // its first alpha is byte 11.
    EXPECT_EQ(p[2 * 4 + 3], 255);
    EXPECT_EQ(s->GetFrameBitmap(4), nullptr);
    EXPECT_EQ(s->GetFrameBitmap(-1), nullptr);
    ExpectRect(s->GetFrameRect(1), 0, 1, 1, 1, "visible bounds without entries");
    s->ownTextures = {10, 11, 12, 13};
    EXPECT_EQ(s->GetFrameTexture(-1), 13);
    // 5 wraps to frame 1 of 4.
    EXPECT_EQ(s->GetFrameTexture(5), 11);
    s->ownTextures.assign(4, -1);
    s->kind = SPRITE_VECTOR;
    EXPECT_EQ(s->GetFrameTexture(0), -1);
    // A vector sprite yields no bitmap even though frameBitmaps is still filled.
    EXPECT_EQ(s->GetFrameBitmap(0), nullptr);
}

TEST(SpriteFrames, SetBitStaysInsideTheMask) {
    uint8_t mask[4] = {};
    // Row 1 at two bytes a row plus 9 / 8 gives byte 3; column 9 is the second bit from the top,
    // 0x40.
    Mask_SetBit(mask, 9, 1, 2, 4);
    Mask_SetBit(mask, 0, 2, 2, 4);   // byte 4: past the length
    Mask_SetBit(mask, -8, 0, 2, 4);  // byte -1
    EXPECT_EQ(mask[3], 0x40);
    EXPECT_EQ(mask[0] | mask[1] | mask[2], 0);
}

}  // namespace
