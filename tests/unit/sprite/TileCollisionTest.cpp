// Tile collision sampling against hand-made cells: a collision sprite of
// 8 x 8 whose left half is solid, shown in the cell (16, 16)-(24, 24) as is
// and mirrored.
#include "Files/Sprite/Sprite_Class.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The four arrays hold the corners' room x, room y, image x and image y, in the order top left,
// top right, bottom right, bottom left. Room x 16 to 24 runs over image x 0 to 8, so room x 18
// samples column 2.
const TileQuad kPlain = {{16, 24, 24, 16}, {16, 16, 24, 24}, {0, 8, 8, 0}, {0, 0, 8, 8}};
// Only the image x values are swapped: room x 16 shows image x 8 and room x 24 shows 0, so the
// solid columns now lie in the cell's right half, room x 20 to 24.
const TileQuad kMirrored = {{16, 24, 24, 16}, {16, 16, 24, 24}, {8, 0, 0, 8}, {0, 0, 8, 8}};

// A sprite of the given size whose one mask is given as one byte per row.
void GiveMask(CSprite& s, int w, int h, const std::vector<uint8_t>& rows) {
    // One byte per row holds at most eight pixels, the highest bit leftmost. The box's far edges
    // are inclusive: 7 for a width of 8.
    s.width = w, s.height = h;
    s.bbox = {0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1)};
    s.frameCount = 1;
    // The sprite only borrows the bytes, so the vector must outlive every test made with the
    // sprite. An empty vector gives a null block and a count of 0, the state of a sprite without
    // masks.
    s.maskBlock = rows.empty() ? nullptr : rows.data();
    s.blockCount = rows.empty() ? 0 : 1;
}

class TileCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        GiveMask(leftHalf, 8, 8, leftHalfRows);
        GiveMask(noMask, 8, 8, {});
    }
    // Declared before the sprites, so it is destroyed after them and the pointer in leftHalf stays
    // valid. 0xF0 sets columns 0 to 3 of each row.
    std::vector<uint8_t> leftHalfRows = std::vector<uint8_t>(8, 0xF0);
    CSprite leftHalf, noMask;
};

// Room x 21 to 24 samples image x 5 to 8 in the plain cell, all clear, but 3 down to 0 in the
// mirrored one, all solid. A rectangle starting at the cell's right edge, 24, misses even where
// the tile has no mask.
TEST_F(TileCollisionTest, RectanglesAndEllipses) {
    struct Case {
        const char* name;
        const CSprite* collision;
        const TileQuad* cell;
        bool ellipse;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"left half", &leftHalf, &kPlain, false, 16, 16, 18, 18, true},
        {"right half", &leftHalf, &kPlain, false, 21, 16, 24, 24, false},
        {"right half of a mirrored tile", &leftHalf, &kMirrored, false, 21, 16, 24, 24, true},
        {"left half of a mirrored tile", &leftHalf, &kMirrored, false, 16, 16, 18, 18, false},
        {"touching the cell's edge only", &noMask, &kPlain, false, 24, 16, 30, 24, false},
        {"no mask: any sample inside", &noMask, &kPlain, false, 23, 23, 30, 30, true},
        {"outside the cell", &noMask, &kPlain, false, 30, 30, 40, 40, false},
        {"ellipse in the right half", &leftHalf, &kPlain, true, 20, 16, 24, 20, false},
        {"ellipse in the right half of a mirrored tile", &leftHalf, &kMirrored, true, 20, 16, 24, 20, true},
        {"ellipse over the middle", &leftHalf, &kPlain, true, 18, 18, 22, 22, true},
    };
    for (const Case& c : cases) {
        const bool hit = c.ellipse ? c.collision->TileCollisionEllipse(*c.cell, c.x1, c.y1, c.x2, c.y2)
                                   : c.collision->TileCollisionRect(*c.cell, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(hit, c.hit) << c.name;
    }
}

TEST_F(TileCollisionTest, EllipsesAndLinesWithoutMask) {
    // The free functions take no sprite and treat the whole cell as solid. This ellipse is centred
    // on the cell's corner (24, 24), so a quarter of it lies inside.
    EXPECT_TRUE(TileCollisionEllipseBox(kPlain, 20, 20, 28, 28));
    // The ellipse's rectangle reaches into the cell, its curve does not.
    EXPECT_FALSE(TileCollisionEllipseBox(kPlain, 23, 23, 33, 33));
    // A line along the bottom edge, y 24, still hits, while a single point on the right edge, x
    // 24, does not. Equal ends make the line a point.
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"horizontal through", 0, 20, 40, 20, true},
        {"horizontal above", 0, 10, 40, 10, false},
        {"along the bottom edge", 0, 24, 40, 24, true},
        {"steep through", 20, 0, 21, 40, true},
        {"steep beside", 30, 0, 31, 40, false},
        {"a point inside", 20, 20, 20, 20, true},
        {"a point on the far edge", 24, 20, 24, 20, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TileCollisionLineBox(kPlain, c.x1, c.y1, c.x2, c.y2), c.hit) << c.name;
}

TEST_F(TileCollisionTest, LinesThroughMasks) {
    // The steep line is at x 22.2 to 22.3 while it crosses the cell: image x 6.2 in the plain
    // cell, clear, and 1.8 in the mirrored one, solid. The point at x 24 falls on image x 8, past
    // the last column, or on column 0 when mirrored.
    struct Case {
        const char* name;
        const TileQuad* cell;
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"horizontal through both halves", &kPlain, 0, 20, 40, 20, true},
        {"horizontal through the right half only", &kPlain, 21, 20, 40, 20, false},
        {"the same, mirrored", &kMirrored, 21, 20, 40, 20, true},
        {"steep in the right half", &kPlain, 22, 0, 22.5f, 40, false},
        {"steep in the right half, mirrored", &kMirrored, 22, 0, 22.5f, 40, true},
        {"a point on the right edge of a mirrored tile", &kMirrored, 24, 20, 24, 20, true},
        {"a point on the right edge", &kPlain, 24, 20, 24, 20, false},
    };
    for (const Case& c : cases) EXPECT_EQ(leftHalf.TileCollisionLine(*c.cell, c.x1, c.y1, c.x2, c.y2), c.hit) << c.name;
}

TEST_F(TileCollisionTest, InstancesTestTheirOwnMaskAndTheTiles) {
    // A 4 x 4 sprite whose mask has only its right column.
    CSprite own;
    // 0x10 is the fourth bit from the left, column 3. With the sprite at x 17 that column lands on
    // room x 20, image x 4, which is clear; at x 16 it lands on 19, image x 3, which is solid.
    std::vector<uint8_t> rightColumn(4, 0x10);
    GiveMask(own, 4, 4, rightColumn);
    CSprite box;
    GiveMask(box, 4, 4, {});
    box.collisionKind = COLLISION_BBOX;
    struct Case {
        const char* name;
        const CSprite* sprite;
        const TileQuad* cell;
        float x, y;
        bool hit;
    } cases[] = {
        {"box over the solid half", &box, &kPlain, 17, 17, true},
        {"box over the empty half", &box, &kPlain, 21, 17, false},
        {"box over the empty half, mirrored", &box, &kMirrored, 21, 17, true},
        {"own column over the empty half", &own, &kPlain, 17, 17, false},
        {"own column over the solid half", &own, &kPlain, 16, 17, true},
        {"beside the cell", &box, &kPlain, 30, 17, false},
    };
    for (const Case& c : cases) {
        // The rectangle's far edges lie one past the last pixel, unlike the inclusive bbox that
        // GiveMask sets.
        const SpriteRect room = {c.x, c.y, c.x + 4, c.y + 4};
        EXPECT_EQ(c.sprite->TileCollisionInstance(0, room, c.x, c.y, 1, 1, 0, *c.cell, &leftHalf), c.hit) << c.name;
    }
    // Rotated half a turn about its origin, the box covers (13, 13)-(17, 17).
    const SpriteRect turned = {13, 13, 17, 17};
    // Only x 16 to 17 of the turned box overlaps the cell. That is image x 0 to 1 in the plain
    // cell, solid, and 8 down to 7 in the mirrored one, clear.
    EXPECT_TRUE(box.TileCollisionInstance(0, turned, 17, 17, 1, 1, 180, kPlain, &leftHalf));
    EXPECT_FALSE(box.TileCollisionInstance(0, turned, 17, 17, 1, 1, 180, kMirrored, &leftHalf));
}

// Past 2^24 a float position no longer moves when one is added: the
// samplers still finish, and an image without a mask is solid everywhere.
TEST_F(TileCollisionTest, CellsFarOutFinish) {
    // From here on floats are 2 apart, so far + 1 rounds back to far, while far + 2 and far + 8
    // are exact and the cell keeps its size.
    const float far = 16777216.0f;
    const TileQuad cell = {{far, far + 8, far + 8, far}, {far, far, far + 8, far + 8}, {0, 8, 8, 0}, {0, 0, 8, 8}};
    EXPECT_TRUE(noMask.TileCollisionRect(cell, far, far, far + 8, far + 8));
    EXPECT_TRUE(noMask.TileCollisionEllipse(cell, far, far, far + 8, far + 8));
    EXPECT_TRUE(noMask.TileCollisionLine(cell, far, far, far, far + 8));
    EXPECT_TRUE(TileCollisionEllipseBox(cell, far, far, far + 8, far + 8));
    EXPECT_TRUE(TileCollisionLineBox(cell, far, far + 2, far + 8, far + 2));
    CSprite box;
    GiveMask(box, 2, 2, {});
    box.collisionKind = COLLISION_BBOX;
    EXPECT_TRUE(box.TileCollisionInstance(0, {far, far, far + 2, far + 2}, far, far, 1, 1, 0, cell, &noMask));
}

}  // namespace
