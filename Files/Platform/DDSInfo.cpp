/*
 * Validates a DDS file held in memory and copies out its compressed blocks. GetDDSInfo checks the
 * header and reports size and format; GetDDSPayload takes a size from its caller and returns the
 * blocks in a buffer of their own. Both ask PayloadOffset where the blocks start, so they accept
 * the same two codes.
 */
#include "Files/Platform/DDSInfo.h"

#include "Files/Platform/ImageFormat.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

constexpr int kHeaderEnd = 128;       // magic and the 124-byte header
constexpr int kDX10HeaderEnd = 148;   // and the 20-byte DX10 extension
constexpr uint32_t kDXGIFormatBC7 = 98;

// Built byte by byte, so neither alignment nor the host's byte order matters.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Where the payload starts: after the header for "DXT5", after the extension
// for "DX10"; 0 for any other code.
int PayloadOffset(const uint8_t* in) {
    // Reads bytes 84 to 87, so a caller must first know that the 128-byte header is there.
    if (std::memcmp(in + 84, "DXT5", 4) == 0) return kHeaderEnd;
    if (std::memcmp(in + 84, "DX10", 4) == 0) return kDX10HeaderEnd;
    return 0;
}

}  // namespace

bool GetDDSInfo(const void* data, int size, int* width, int* height, int* format) {
    if (data == nullptr || size < kHeaderEnd) return false;
    const auto* in = static_cast<const uint8_t*>(data);
    if (std::memcmp(in, "DDS ", 4) != 0 || U32(in + 4) != 124 || U32(in + 76) != 32 || U32(in + 80) != 4) return false;
    const int offset = PayloadOffset(in);
    if (offset == 0 || size < offset) return false;
    *height = static_cast<int>(U32(in + 12));
    *width = static_cast<int>(U32(in + 16));
    if (offset == kHeaderEnd) *format = kDDSFormatDXT5;
    else if (U32(in + 128) == kDXGIFormatBC7) *format = kDDSFormatBC7;
    return true;
}

unsigned char* GetDDSPayload(const void* data, int size, int width, int height) {
    if (data == nullptr || size < kHeaderEnd || width <= 0 || height <= 0) return nullptr;
    const int64_t bytes = int64_t{width} * height;
    if (bytes > kImageMaxPixels * 4) return nullptr;
    const auto* in = static_cast<const uint8_t*>(data);
    const int offset = PayloadOffset(in);
    // With offset 148 and size 140 the difference is -8, less than any positive byte count, so a
    // cut-off extension is refused here too.
    if (offset == 0 || size - offset < bytes) return nullptr;
    auto* payload = static_cast<unsigned char*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes), __FILE__, __LINE__, false));
    if (payload != nullptr) std::memcpy(payload, in + offset, static_cast<size_t>(bytes));
    return payload;
}
