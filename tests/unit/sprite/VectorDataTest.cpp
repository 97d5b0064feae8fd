// Vector sprite data: the block's header and mesh versions, gradient
// colours, run-length masks, blocks whose counts or indices run past what
// they have, and a sprite loaded from a block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/VectorData.h"
#include "tools/gamebuild/VectorDescription.h"

namespace {

// The words are copied in the machine's own byte order, four bytes each, with no count or padding
// added.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t at = 0;
    for (uint32_t w : words) std::memcpy(&bytes[4 * at++], &w, 4);
    return bytes;
}

// No items, one empty frame, no masks, after the given header words.
std::vector<uint8_t> EmptyAfter(std::vector<uint8_t> header) {
    // The 640 and 320 are the right and bottom bounds in twentieths of a pixel, 32 and 16 once
    // read. A reader that leaves the header at the wrong word would not find them in these places.
    const std::vector<uint8_t> rest = Words({0, /*timeline*/ 0, 1, 0, 640, 0, 320, 0, 0, 0, /*frame*/ 0, 0, 0, 0, 0});
    header.insert(header.end(), rest.begin(), rest.end());
    return header;
}

// With the top bit clear, the first word is the length of the tables and the version is 4. With it
// set, the low bits are the length and the next word is the version. A length of 5 is followed by
// two words, since 5 bytes are padded to 8, but the length reported stays 5. The single frame and
// the bounds checked below show that reading resumed right after the tables.
TEST(VectorData, HeaderVersionsAndTables) {
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        int32_t version;
        uint32_t tables;
    } cases[] = {
        {"a plain length is version 4", Words({12, 1, 2, 3}), 4, 12},
        {"the top bit brings the version", Words({0x8000000Cu, 8, 1, 2, 3}), 8, 12},
        {"no tables", Words({0x80000000u, 6}), 6, 0},
        {"tables padded to whole words", Words({0x80000005u, 5, 1, 2}), 5, 5},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = EmptyAfter(c.header);
        VectorData data;
        ASSERT_TRUE(VectorData_Read(block.data(), block.size(), &data)) << c.what;
        EXPECT_EQ(data.formatVersion, c.version) << c.what;
        EXPECT_EQ(data.jpegTableLength, c.tables) << c.what;
        ASSERT_EQ(data.frames.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(data.bounds[1], 32) << c.what;  // 640 twentieths
        EXPECT_FLOAT_EQ(data.bounds[3], 16) << c.what;
    }
}

// A square of two triangles with a fringe, in each mesh version.
std::string Square(int version) {
    // Fringe lists are written only for the versions whose meshes carry them: the fill's from 5
    // on, the line's from 6 on. Version 4 thus has neither, and 8 has the same lists as 6.
    return R"({"version": )" + std::to_string(version) + R"(, "bounds": [0, 10, 0, 10],
      "items": [{"id": 7, "subshapes": [{"fills": [{"solid": "FF0000FF"}], "lines": ["00FF00FF"], "meshes": [
        {"fill": 0, "line": 0, "points": [[0, 0], [200, 0], [200, 200], [0, 200]],
         "triangles": [[0, 1, 2], [0, 2, 3]], "line_points": [[0, 0], [10, 0], [10, 10]],
         "line_triangles": [[0, 1, 2]])" +
           (version >= 5 ? R"(, "fringe_pairs": [[0, 1]], "fringe_points": [[0, -1], [0, -1]])" : "") +
           (version >= 6 ? R"(, "line_fringe_pairs": [[0, 1]], "line_fringe_points": [[0, 1], [0, 1]])" : "") +
           R"(}]}]}],
      "frames": [[{"item": 0, "transform": [1, 0, 5, 0, 1, 6], "multiply": [256, 256, 256, 128], "add": [1, 2, 3, 4]}]]})";
}

TEST(VectorData, MeshHeadersByVersion) {
    // The versions stand on both sides of each change in the mesh header: 4 to 5 adds the fill
    // fringe, 5 to 6 the line fringe.
    for (int version : {4, 5, 6, 8}) {
        const std::vector<uint8_t> block = gamebuild::BuildVectorBlock(Square(version)).bytes;
        VectorData data;
        ASSERT_TRUE(VectorData_Read(block.data(), block.size(), &data)) << version;
        ASSERT_EQ(data.items.size(), 1u);
        const VectorItem& shape = data.items[0];
        EXPECT_EQ(shape.kind, VECTOR_ITEM_SHAPE);
        EXPECT_EQ(shape.id, 7u);
        const VectorMesh& mesh = shape.subshapes.at(0).meshes.at(0);
        EXPECT_EQ(mesh.fillPoints.size(), 4u) << version;
        // Indices are stored flat, three to a triangle, so two triangles give six entries. In the
        // same way the one fringe pair below gives two.
        EXPECT_EQ(mesh.fillTriangles, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3})) << version;
        EXPECT_EQ(mesh.lineTriangles.size(), 3u) << version;
        EXPECT_EQ(mesh.fillFringePairs.size(), version >= 5 ? 2u : 0u) << version;
        EXPECT_EQ(mesh.lineFringePoints.size(), version >= 6 ? 2u : 0u) << version;
        EXPECT_EQ(shape.subshapes[0].fillStyles[0]->colour, 0xFF0000FFu) << version;
        const VectorObject& object = data.frames.at(0).objects.at(0);
        // The description gives the transform as two rows of three, with the offsets 5 and 6 at
        // the row ends. The 4 x 4 matrix keeps them in elements 12 and 13.
        EXPECT_FLOAT_EQ(object.transform.m[12], 5);
        EXPECT_FLOAT_EQ(object.transform.m[13], 6);
        // The fringe add is the add without its red term.
        EXPECT_EQ((std::vector<int32_t>(object.fringeAdd, object.fringeAdd + 4)), (std::vector<int32_t>{0, 2, 3, 4}));
    }
}

TEST(VectorData, DamagedBlocksAreRefused) {
    const std::vector<uint8_t> whole = gamebuild::BuildVectorBlock(Square(6)).bytes;
    VectorData data;
    // The whole block has to be readable first; otherwise the refusals below would prove nothing
    // about the cuts.
    ASSERT_TRUE(VectorData_Read(whole.data(), whole.size(), &data));
    // Every shorter block runs out somewhere: none is read.
    for (size_t size = 0; size < whole.size(); ++size) {
        // Each cut is a copy of its own, so its memory ends where the block ends and a memory
        // checker can notice a read past it. At size 0 the vector is empty.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        VectorData partial;
        EXPECT_FALSE(VectorData_Read(cut.data(), cut.size(), &partial)) << size;
    }
    // These blocks are complete, but their contents disagree. With one point only index 0 is
    // valid, so the triangle's 1 is refused. The fringe pair's 1 names an existing point, yet just
    // one offset is given, so pairs are held to the offsets and not to the points.
    struct Case {
        const char* what;
        std::string json;
    } cases[] = {
        {"a triangle naming a point past the mesh's",
         R"({"bounds": [0, 1, 0, 1], "items": [{"subshapes": [{"meshes": [{"fill": 0, "points": [[0, 0]], "triangles": [[0, 0, 1]]}]}]}], "frames": []})"},
        {"a fringe pair naming a point without offset",
         R"({"bounds": [0, 1, 0, 1], "items": [{"subshapes": [{"meshes": [{"points": [[0, 0], [1, 1]], "fringe_pairs": [[0, 1]], "fringe_points": [[0, 1]]}]}]}], "frames": []})"},
        {"more fringe offsets than points",
         R"({"bounds": [0, 1, 0, 1], "items": [{"subshapes": [{"meshes": [{"points": [[0, 0]], "fringe_points": [[0, 1], [1, 0]]}]}]}], "frames": []})"},
        {"an object showing an item that does not exist",
         R"({"bounds": [0, 1, 0, 1], "items": [], "frames": [[{"item": 3}]]})"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = gamebuild::BuildVectorBlock(c.json).bytes;
        VectorData bad;
        EXPECT_FALSE(VectorData_Read(block.data(), block.size(), &bad)) << c.what;
    }
    // A count that no block could hold is refused before anything is sized by it.
    const std::vector<uint8_t> huge = Words({0, 0x7FFFFFFFu, 1, 2});
    // The first word, 0, means version 4 without tables, so the next word is the item count:
    // 2147483647 items in a block of 16 bytes.
    EXPECT_FALSE(VectorData_Read(huge.data(), huge.size(), &data));
    EXPECT_FALSE(VectorData_Read(nullptr, 0, &data));
}

TEST(VectorData, GradientColours) {
    // Colours have alpha in the top byte, then blue, green and red, with red lowest.
    constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kGreen = 0xFF00FF00u;
    VectorFillStyle gradient;
    // Two stops share ratio 0. At 0 exactly the first of them gives the colour, but just above it
    // the blend starts from the second, blue, so the result at 128 has no red in it.
    gradient.stops = {{0, kRed}, {0, kBlue}, {255, kGreen}};
    struct Case {
        const char* what;
        int32_t ratio;
        uint32_t colour;
    } cases[] = {
        {"two stops at 0: the first", 0, kRed},
        {"past 255: the colour at 255", 300, kGreen},
        {"below 0: the colour at 0", -4, kRed},
        // d = 128 x 256 / 255 = 128: floor(128 x 255 / 256) = 127 of green,
        // and of blue floor(255 x 128 / 256) = 127; alpha 127 + 127.
        {"between two stops", 128, 0xFE7F7F00u},
    };
    for (const Case& c : cases) EXPECT_EQ(VectorGradient_ColourAt(gradient, c.ratio), c.colour) << c.what;
    // A lone stop gives its colour on both sides of its ratio, and a gradient without stops gives
    // 0, fully transparent.
    VectorFillStyle single;
    single.stops = {{100, kBlue}};
    EXPECT_EQ(VectorGradient_ColourAt(single, 20), kBlue);
    EXPECT_EQ(VectorGradient_ColourAt(single, 200), kBlue);
    EXPECT_EQ(VectorGradient_ColourAt(VectorFillStyle{}, 10), 0u);
}

// Each byte is one run: the top bit is the value and the remaining bits plus one the length. 0x85
// is 6 set bits and 0x09 is 10 clear ones, which together fill two bytes as 0xFC, 0x00. In the
// second case 4 clear bits and then 12 set ones fill the rest of the first row and all of the
// next.
TEST(VectorData, RunLengthMasks) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int32_t rowBytes, rows;
        std::vector<uint8_t> mask;
    } cases[] = {
        {"0x85 starts with 6 set bits", {0x85, 0x09}, 2, 1, {0xFC, 0x00}},
        {"runs continue across rows", {0x03, 0x8B}, 1, 2, {0x0F, 0xFF}},
        {"data that end early leave the rest clear", {0x81}, 2, 2, {0xC0, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        // The buffer has rowBytes x rows bytes and starts out zeroed; in the last case only its
        // first two bits are set.
        std::vector<uint8_t> mask(static_cast<size_t>(c.rowBytes * c.rows), 0);
        VectorMask_Decode(c.data.data(), static_cast<uint32_t>(c.data.size()), mask.data(), c.rowBytes, c.rows);
        EXPECT_EQ(mask, c.mask) << c.what;
    }
}

TEST(VectorData, SpriteFromABlock) {
    const std::vector<uint8_t> plain = gamebuild::BuildVectorBlock(Square(6)).bytes;
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadVectorData(plain.data(), plain.size(), 3, 4));
    // Without masks: box kind, size from the bounds.
    EXPECT_EQ(sprite.collisionKind, COLLISION_BBOX);
    EXPECT_EQ(sprite.width, 10);
    EXPECT_EQ(sprite.height, 10);
    EXPECT_EQ(sprite.frameCount, 1);
    EXPECT_EQ(sprite.xOrigin, 3);
    // The farthest box corner from (3, 4) is (10, 10): sqrt(49 + 36) = 9.2.
    EXPECT_EQ(sprite.radius, 9);
    // The bounds span 9 by 1, while the size says 10 by 2, and the sprite takes the size. At one
    // bit per pixel, ten columns need two bytes a row, so column 9 checks the second byte and row
    // 1 checks the step between rows.
    const std::vector<uint8_t> masked = gamebuild::BuildVectorBlock(
        R"({"bounds": [0, 9, 0, 1], "size": [10, 2], "items": [], "frames": [[]],
            "masks": [["##.......#", ".........."]]})").bytes;
    CSprite withMask;
    ASSERT_TRUE(withMask.LoadVectorData(masked.data(), masked.size(), 0, 0));
    EXPECT_EQ(withMask.collisionKind, COLLISION_PRECISE);
    EXPECT_EQ(withMask.width, 10);
    EXPECT_EQ(withMask.height, 2);
    ASSERT_NE(withMask.GetMask(0), nullptr);
    EXPECT_TRUE(withMask.MaskPixel(1, 0, withMask.GetMask(0)));
    EXPECT_FALSE(withMask.MaskPixel(2, 0, withMask.GetMask(0)));
    EXPECT_TRUE(withMask.MaskPixel(9, 0, withMask.GetMask(0)));
    EXPECT_FALSE(withMask.MaskPixel(9, 1, withMask.GetMask(0)));
    // A damaged block changes nothing.
    EXPECT_FALSE(sprite.LoadVectorData(plain.data(), plain.size() - 8, 0, 0));
    EXPECT_EQ(sprite.width, 10);
}

}  // namespace
