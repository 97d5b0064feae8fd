#pragma once
// A vector sprite's model: items (triangulated shapes and bitmaps) and a
// timeline of frames, each a display list placing items with a matrix, a
// depth, a clip depth and a colour transform. Read from a vector data block
// (the game file's or a ".zzs" file's) by VectorData_Read, which checks
// every count against the block and every index against what it indexes,
// so the renderer can follow them without checks of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Files/Graphics/Matrix44.h"

struct GraphicsTexture;

enum VectorFillKind : int32_t { VECTOR_FILL_SOLID = 1, VECTOR_FILL_GRADIENT = 2, VECTOR_FILL_BITMAP = 3 };
enum VectorItemKind : int32_t { VECTOR_ITEM_SHAPE = 1, VECTOR_ITEM_BITMAP = 2 };
enum VectorGradientKind : int32_t { VECTOR_GRADIENT_LINEAR = 0, VECTOR_GRADIENT_RADIAL = 1 };

struct VectorGradientStop {
    uint32_t ratio;   // 0..255
    uint32_t colour;  // red in the low byte
};

struct VectorFillStyle {
    int32_t kind = 0;
    uint32_t colour = 0;  // solid
    // Gradient: kind, ramp page entry (-1: the ramp texture made at load),
    // the stops; bitmap: fill mode, bitmap id and the bitmap item's index.
    int32_t gradientKind = 0;
    int32_t pageEntry = -1;
    std::vector<VectorGradientStop> stops;
    int32_t rampTexture = -1;
    int32_t fillMode = 0;  // 0 repeat, 1 clamp, 2 repeat unsmoothed, 3 clamp unsmoothed
    uint32_t bitmapId = 0;
    int32_t bitmapItem = -1;
    Matrix44 transform{};  // model coordinates to gradient space or bitmap pixels
};

struct VectorPoint {
    float x, y;
};

// Indices are checked at read: triangles and fringe pairs name existing
// points, and a fringe point exists for every point a fringe pair names.
struct VectorMesh {
    int32_t fillStyle = -1;  // negative: no fill
    int32_t lineStyle = -1;  // negative: no outline
    std::vector<VectorPoint> fillPoints;
    std::vector<uint16_t> fillTriangles;  // 3 per triangle
    std::vector<VectorPoint> linePoints;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillFringePairs;  // 2 per pair
    std::vector<VectorPoint> fillFringePoints;
    std::vector<uint16_t> lineFringePairs;
    std::vector<VectorPoint> lineFringePoints;
};

struct VectorSubshape {
    std::vector<std::unique_ptr<VectorFillStyle>> fillStyles;  // null: no style
    std::vector<uint32_t> lineStyles;
    std::vector<VectorMesh> meshes;
};

struct VectorItem {
    int32_t kind = 0;  // VectorItemKind, anything else an empty item
    uint32_t id = 0;
    std::vector<VectorSubshape> subshapes;  // shape
    // Bitmap: its image (decoded at load into its own texture, or on a page
    // entry of the sprite from format 8 on).
    uint32_t imageFormat = 0;
    int32_t width = 0, height = 0;
    int32_t pageEntry = -1;
    int32_t texture = -1;
    const uint8_t* parts[3] = {};
    uint32_t partLengths[3] = {};
};

struct VectorObject {
    int32_t drawn = 0;
    int32_t item = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t colourMultiply[4] = {};  // red, green, blue, alpha; 256 is 1.0
    int32_t colourAdd[4] = {};
    int32_t fringeAdd[4] = {};  // the add with its red term 0
    float bounds[4] = {};
    Matrix44 transform{};
};

struct VectorFrame {
    float bounds[4] = {};
    std::vector<VectorObject> objects;
};

struct VectorMaskData {
    const uint8_t* bytes;
    uint32_t length;
};

struct VectorData {
    int32_t formatVersion = 4;
    const uint8_t* jpegTables = nullptr;
    uint32_t jpegTableLength = 0;
    std::vector<VectorItem> items;
    std::vector<VectorFrame> frames;
    float bounds[4] = {};  // left, right, top, bottom in pixels
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<VectorMaskData> masks;  // run-length encoded, one per frame
};

// Reads a block of `size` bytes; false when a count or length runs past the
// block, or an index names nothing (the data then describes no sprite).
// Pointers into the block (JPEG tables, image parts, masks) stay valid only
// while the block does.
bool VectorData_Read(const uint8_t* block, size_t size, VectorData* out);

// The colour of a gradient at a ratio (clamped to 0..255).
uint32_t VectorGradient_ColourAt(const VectorFillStyle& gradient, int32_t ratio);
// Decodes run-length encoded mask bits into `mask` (rows of `rowBytes`,
// `rows` of them, zero-filled by the caller); stops at the end of the data.
void VectorMask_Decode(const uint8_t* data, uint32_t length, uint8_t* mask, int32_t rowBytes, int32_t rows);
