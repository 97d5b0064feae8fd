// Tile corners for every mirror, flip and rotation of a tile word, and the
// tile samplers on the permuted corners: an 8 x 8 tile image solid only in
// its top-left 2 x 2 pixels must show that block in the room corner its
// orientation carries it to, whichever shape asks.
#include "Files/Room/TileCorners.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kMirror = 0x10000000u, kFlip = 0x20000000u;
constexpr uint32_t kTurn1 = 0x40000000u, kTurn2 = 0x80000000u, kTurn3 = 0xC0000000u;

std::string CornerText(const TileQuad& q, bool source) {
    const float* xs = source ? q.sourceX : q.roomX;
    const float* ys = source ? q.sourceY : q.roomY;
    std::string text;
    for (int i = 0; i < 4; ++i) {
        text += "(" + std::to_string(static_cast<int>(xs[i])) + "," + std::to_string(static_cast<int>(ys[i])) + ")";
    }
    return text;
}

// Image tile 3 of a 16-pixel-wide image of 8 x 4 tiles is the cell at
// (8, 4)-(16, 8): corners 0 (8,4), 1 (16,4), 2 (16,8), 3 (8,8). Each word
// permutes them as mirror (0<->1, 2<->3), then flip (0<->3, 1<->2), then the
// rotation code's quarter turns (corner i takes corner i - 1's position).
TEST(TileCorners, EveryOrientationOfAWord) {
    const std::string c0 = "(8,4)", c1 = "(16,4)", c2 = "(16,8)", c3 = "(8,8)";
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0, c0 + c1 + c2 + c3},
        {kMirror, c1 + c0 + c3 + c2},
        {kFlip, c3 + c2 + c1 + c0},
        {kMirror | kFlip, c2 + c3 + c0 + c1},
        {kTurn1, c3 + c0 + c1 + c2},
        {kMirror | kTurn1, c2 + c1 + c0 + c3},
        {kFlip | kTurn1, c0 + c3 + c2 + c1},
        {kMirror | kFlip | kTurn1, c1 + c2 + c3 + c0},
        {kTurn2, c2 + c3 + c0 + c1},
        {kTurn3, c1 + c2 + c3 + c0},
        {kMirror | kTurn2, c3 + c2 + c1 + c0},
        {kFlip | kTurn3, c2 + c1 + c0 + c3},
        // The index bits play no part.
        {kMirror | 0x7FFFF, c1 + c0 + c3 + c2},
    };
    for (const auto& [word, corners] : cases) {
        const TileQuad q = TileCorners_Make(40, 20, 8, 4, 3, word, 2);
        EXPECT_EQ(CornerText(q, true), corners) << std::hex << word;
        EXPECT_EQ(CornerText(q, false), "(40,20)(48,20)(48,24)(40,24)") << std::hex << word;
    }
}

// The room cell (16, 16)-(24, 24) shows image tile 0 of an 8 x 8 image
// whose only solid pixels are (0..1, 0..1).
class TileSamplers : public ::testing::Test {
protected:
    void SetUp() override {
        image.width = image.height = 8;
        image.bbox = {0, 0, 7, 7};
        image.frameCount = 1;
        image.maskBlock = blockRows.data();
        image.blockCount = 1;
        probe.width = probe.height = 2;
        probe.bbox = {0, 0, 1, 1};
        probe.frameCount = 1;
        probe.collisionKind = COLLISION_BBOX;
        probe.maskBlock = probeRows.data();
        probe.blockCount = 1;
    }
    std::vector<uint8_t> blockRows = {0xC0, 0xC0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> probeRows = {0xC0, 0xC0};
    CSprite image, probe;
};

enum Corner { TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT };

TEST_F(TileSamplers, TheSolidBlockFollowsTheTileWord) {
    const std::vector<std::pair<uint32_t, Corner>> cases = {
        {0, TOP_LEFT},
        {kMirror, TOP_RIGHT},
        {kFlip, BOTTOM_LEFT},
        {kMirror | kFlip, BOTTOM_RIGHT},
        {kTurn1, TOP_RIGHT},
        {kMirror | kTurn1, BOTTOM_RIGHT},
        {kFlip | kTurn1, TOP_LEFT},
        {kMirror | kFlip | kTurn1, BOTTOM_LEFT},
        {kTurn2, BOTTOM_RIGHT},
        {kTurn3, BOTTOM_LEFT},
    };
    // For each room corner: the 2 x 2 pixels there as a rectangle, the
    // ellipse filling 3 x 3 pixels from the corner, a one-pixel horizontal
    // line on the block's inner row, and the box probe's position.
    struct Probe {
        float rect[4], ellipse[4], line[4], place[2];
    };
    const Probe probes[4] = {
        {{16, 16, 18, 18}, {16, 16, 19, 19}, {16, 17, 17, 17}, {16, 16}},
        {{22, 16, 24, 18}, {21, 16, 24, 19}, {22, 17, 23, 17}, {22, 16}},
        {{22, 22, 24, 24}, {21, 21, 24, 24}, {22, 23, 23, 23}, {22, 22}},
        {{16, 22, 18, 24}, {16, 21, 19, 24}, {16, 23, 17, 23}, {16, 22}},
    };
    for (const auto& [word, solid] : cases) {
        const TileQuad q = TileCorners_Make(16, 16, 8, 8, 0, word, 1);
        for (int corner = TOP_LEFT; corner <= BOTTOM_LEFT; ++corner) {
            const Probe& p = probes[corner];
            const bool hit = corner == solid;
            const std::string where = "word " + std::to_string(word >> 28) + ", corner " + std::to_string(corner);
            EXPECT_EQ(image.TileCollisionRect(q, p.rect[0], p.rect[1], p.rect[2], p.rect[3]), hit) << where;
            EXPECT_EQ(image.TileCollisionEllipse(q, p.ellipse[0], p.ellipse[1], p.ellipse[2], p.ellipse[3]), hit)
                << where;
            EXPECT_EQ(image.TileCollisionLine(q, p.line[0], p.line[1], p.line[2], p.line[3]), hit) << where;
            const SpriteRect box = {p.place[0], p.place[1], p.place[0] + 2, p.place[1] + 2};
            EXPECT_EQ(probe.TileCollisionInstance(0, box, p.place[0], p.place[1], 1, 1, 0, q, &image), hit) << where;
        }
    }
}

}  // namespace
