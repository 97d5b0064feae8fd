// libFuzzer target: the vector data block reader over any bytes, then what
// drawing and loading do with what it accepts: every gradient's colours and
// every mask decoded into a box of the mask's own size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Sprite/VectorData.h"

namespace {

// Touches every point an accepted mesh's indices name, so that an index the
// reader let through past its array shows.
float WalkMesh(const VectorMesh& mesh) {
    float sum = 0;
    for (uint16_t i : mesh.fillTriangles) sum += mesh.fillPoints.at(i).x;
    for (uint16_t i : mesh.lineTriangles) sum += mesh.linePoints.at(i).y;
    for (uint16_t i : mesh.fillFringePairs) sum += mesh.fillPoints.at(i).x + mesh.fillFringePoints.at(i).x;
    for (uint16_t i : mesh.lineFringePairs) sum += mesh.linePoints.at(i).y + mesh.lineFringePoints.at(i).y;
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VectorData vector;
    if (!VectorData_Read(data, size, &vector)) return 0;
    volatile float sink = 0;
    for (const VectorItem& item : vector.items) {
        for (const VectorSubshape& sub : item.subshapes) {
            for (const auto& style : sub.fillStyles)
                if (style != nullptr) sink = sink + static_cast<float>(VectorGradient_ColourAt(*style, 128) & 1);
            for (const VectorMesh& mesh : sub.meshes) sink = sink + WalkMesh(mesh);
        }
    }
    for (const VectorMaskData& mask : vector.masks) {
        std::vector<uint8_t> bits(64 * 4);
        VectorMask_Decode(mask.bytes, mask.length, bits.data(), 4, 64);
    }
    return 0;
}
