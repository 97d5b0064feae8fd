/*
 * Turns the first 16 bytes of an ASTC file into its block and image sizes, rejecting the file step
 * by step. The caller's header is written after the last check, so a refusal leaves it untouched.
 */
#include "Files/Platform/ASTCHeader.h"

#include <cstring>

#include "Files/Platform/ImageFormat.h"

namespace {

int32_t Read24(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }

int64_t BlocksAcross(int64_t texels, int64_t block) { return (texels + block - 1) / block; }

}  // namespace

bool ASTC_ReadHeader(const uint8_t* bytes, size_t length, ASTCHeader* header) {
    if (bytes == nullptr || length < kASTCHeaderSize) return false;
    uint32_t magic;
    std::memcpy(&magic, bytes, 4);
    if (magic != kASTCMagic) return false;
    const ASTCHeader h{bytes[4], bytes[5], bytes[6], Read24(bytes + 7), Read24(bytes + 10), Read24(bytes + 13)};
    if (h.blockWidth == 0 || h.blockHeight == 0 || h.blockDepth == 0 || h.width == 0 || h.height == 0 ||
        h.depth == 0)
        return false;
    if (int64_t{h.width} * h.height > kImageMaxPixels) return false;
    // Each factor is below 2^24 and their product is bounded by the pixel
    // limit times the depth, so it cannot overflow.
    const int64_t blocks = BlocksAcross(h.width, h.blockWidth) * BlocksAcross(h.height, h.blockHeight) *
                           BlocksAcross(h.depth, h.blockDepth);
    // Dividing the remaining length ignores a partial trailing block. A 10 x 10 x 1 image in 4 x 4
    // x 1 blocks needs 3 * 3 * 1 = 9 blocks, so 160 bytes.
    if (static_cast<uint64_t>(blocks) > (length - kASTCHeaderSize) / kASTCBlockSize) return false;
    *header = h;
    return true;
}
