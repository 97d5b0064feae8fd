#pragma once
// Vector sprite data from a JSON description: the block a vector sprite's
// SPRT record carries, which is also the whole of a ".zzs" file. The
// description names items (shapes of triangulated meshes, raw bitmaps),
// frames of placed objects and optional masks; tools/README.md shows it.
#include <cstdint>
#include <string>
#include <vector>

namespace gamebuild {

struct VectorBlock {
    int32_t version = 6;  // the block's format version
    std::vector<uint8_t> bytes;
};

// Throws Error with the description's fault.
VectorBlock BuildVectorBlock(const std::string& json);

}  // namespace gamebuild
