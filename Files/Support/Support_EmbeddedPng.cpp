// The archive's PNG: a small soft white dot, padded with a private ancillary
// chunk to the exact size the archive layout gives it.
#include "Files/Support/Support_EmbeddedArt.h"
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <zlib.h>

namespace {

constexpr int kSide = 32;

struct MemoryOutput {
    uint8_t* data;
    size_t capacity;
    size_t used;
    bool overflow;
};

void WriteToMemory(png_structp png, png_bytep bytes, png_size_t length) {
    auto* out = static_cast<MemoryOutput*>(png_get_io_ptr(png));
    if (out->used + length > out->capacity) {
        out->overflow = true;
        return;
    }
    std::memcpy(out->data + out->used, bytes, length);
    out->used += length;
}

void FlushMemory(png_structp) {}

void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Encodes the dot into out; the PNG's length, or 0 on failure.
size_t EncodeDot(uint8_t* out, size_t capacity) {
    static uint8_t pixels[kSide * kSide * 4];
    static png_bytep rows[kSide];
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float r = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 15.5f;
            uint8_t* p = pixels + 4 * (y * kSide + x);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(r >= 1.0f ? 0.0f : (1.0f - r * r) * 255.0f);
        }
        rows[y] = pixels + 4 * y * kSide;
    }
    MemoryOutput output{out, capacity, 0, false};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &output, WriteToMemory, FlushMemory);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return output.overflow ? 0 : output.used;
}

}  // namespace

bool EmbeddedArt_MakePng(uint8_t* out, size_t size) {
    const size_t length = EncodeDot(out, size);
    constexpr size_t kChunkOverhead = 12;  // length, type, CRC
    constexpr size_t kEnd = 12;            // the IEND chunk
    if (length < kEnd || length + kChunkOverhead > size) return false;
    // Move IEND to the very end and fill the gap with one "qxPd" chunk of
    // zero bytes (ancillary, private, safe to copy: decoders skip it).
    uint8_t end[kEnd];
    std::memcpy(end, out + length - kEnd, kEnd);
    uint8_t* chunk = out + length - kEnd;
    const size_t padding = size - length - kChunkOverhead;
    PutU32(chunk, static_cast<uint32_t>(padding));
    std::memcpy(chunk + 4, "qxPd", 4);
    std::memset(chunk + 8, 0, padding);
    PutU32(chunk + 8 + padding, static_cast<uint32_t>(crc32(0, chunk + 4, static_cast<uInt>(4 + padding))));
    std::memcpy(out + size - kEnd, end, kEnd);
    return true;
}
