// The 24-bit BMP writer: a 54-byte header and bottom-up rows, each padded to
// a multiple of four bytes as every BMP reader expects.
#include "Files/Platform/BMPWrite.h"

#include <climits>
#include <cstring>

#include "Platform/MemoryManager.h"

namespace {

constexpr int32_t kBMPHeaderSize = 54;

void PutBMP16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The fields sit at offsets such as 2 and 10, which are not aligned for a word, hence memcpy
// instead of a cast store.
void PutBMP32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

uint8_t* WriteBMP24(const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t* size) {
    if (size != nullptr) *size = 0;
    const bool empty = width <= 0 || height <= 0 || pixels == nullptr || bytesPerPixel < 3;
    // Rounds three bytes a pixel up to a multiple of four: width 5 gives 15 bytes, and (15 + 3) /
    // 4 * 4 = 16.
    const int64_t rowBytes = empty ? 0 : (int64_t{width} * 3 + 3) / 4 * 4;
    const int64_t imageBytes = rowBytes * (empty ? 0 : height);
    if (imageBytes + kBMPHeaderSize > INT32_MAX) return nullptr;
    const int32_t total = static_cast<int32_t>(imageBytes) + kBMPHeaderSize;
    // Nothing below writes header bytes 6 to 9, 30 to 33 and 38 to 53 or the row padding, so these
    // keep what the allocation left there.
    auto* out = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(total), __FILE__, __LINE__, true));
    if (out == nullptr) return nullptr;
    out[0] = 'B';
    out[1] = 'M';
    PutBMP32(out + 2, static_cast<uint32_t>(total));
    PutBMP32(out + 10, kBMPHeaderSize);
    PutBMP32(out + 14, 40);
    PutBMP32(out + 18, static_cast<uint32_t>(width));
    // A positive height tells BMP readers that the rows run bottom-up, which the loop below must
    // match.
    PutBMP32(out + 22, static_cast<uint32_t>(height));
    PutBMP16(out + 26, 1);
    PutBMP16(out + 28, 24);
    PutBMP32(out + 34, static_cast<uint32_t>(imageBytes));
    if (!empty) {
        const int64_t sourceRowBytes = int64_t{width} * bytesPerPixel;
        for (int32_t row = height - 1; row >= 0; --row) {
            const uint8_t* src = pixels + row * sourceRowBytes;
            uint8_t* dst = out + kBMPHeaderSize + (height - 1 - row) * rowBytes;
            // The bytes are copied unswapped, and BMP readers take them as blue, green, red.
            for (int32_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 3) std::memcpy(dst, src, 3);
        }
    }
    if (size != nullptr) *size = total;
    return out;
}
