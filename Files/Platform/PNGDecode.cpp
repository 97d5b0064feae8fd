#include "Files/Platform/PNGDecode.h"

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Platform/HalfTexture.h"
#include "Files/Platform/ImageFormat.h"
#include "Platform/MemoryManager.h"

#include <csetjmp>
#include <cstring>
#include <png.h>

namespace {

constexpr int kSignatureBytes = 8;

// Where the memory read function is in the record's bytes. A read past the
// end is a libpng error, so a file shorter than its chunks say fails cleanly.
struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) png_error(png, "read past the end of the data");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

// Warnings of damaged ancillary chunks are not worth a console line each.
void IgnoreWarning(png_structp, png_const_charp) {}

void RaiseError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool HasSignature(const PNGDecodeRecord* record) {
    return record->data != nullptr && record->size >= kSignatureBytes &&
           png_sig_cmp(record->data, 0, kSignatureBytes) == 0;
}

// Whether every chunk up to the end chunk lies within the data. libpng
// allocates a buffer of an ancillary chunk's declared length before it
// reads the chunk, so a damaged length in a file of a few hundred bytes
// would take up to 2 GB; such a file could only fail at the end of its
// data anyway, so it is refused before libpng sees it.
bool ChunksFitInData(const PNGDecodeRecord* record) {
    constexpr size_t kChunkFrame = 12;  // length, type and checksum around the data
    const auto size = static_cast<size_t>(record->size);
    for (size_t at = kSignatureBytes; at + kChunkFrame <= size;) {
        const unsigned char* chunk = record->data + at;
        const size_t length = png_get_uint_32(chunk);
        if (length > size - at - kChunkFrame) return false;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) return true;
        at += kChunkFrame + length;
    }
    return true;
}

// Sets the transformations that make every image 8-bit RGBA and answers the
// row byte count, which is then width * 4.
void RequestRGBA(png_structp png, png_infop info) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    else if (!(colourType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// The whole decode or, with headerOnly, the header; everything libpng
// allocates is released before returning.
bool Decode(PNGDecodeRecord* record, bool headerOnly, const char* errorMessage) {
    record->error = false;
    if (!HasSignature(record)) {
        g_RunnerConsole->Output("Not a PNG\n");
        record->error = true;
        return false;
    }
    if (!ChunksFitInData(record)) {
        g_RunnerConsole->Output("%s", errorMessage);
        record->error = true;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, RaiseError, IgnoreWarning);
    if (png == nullptr) {
        record->error = true;
        return false;
    }
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{record->data, static_cast<size_t>(record->size), kSignatureBytes};
    // Volatile: changed between setjmp and a possible longjmp.
    png_bytep* volatile rows = nullptr;
    unsigned char* volatile allocated = nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        MemoryManager::Free(rows);
        MemoryManager::Free(allocated);
        g_RunnerConsole->Output("%s", errorMessage);
        record->error = true;
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_sig_bytes(png, kSignatureBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (static_cast<int64_t>(width) * height > kImageMaxPixels) png_error(png, "image too large");
    record->width = static_cast<int32_t>(width);
    record->height = static_cast<int32_t>(height);
    if (!headerOnly) {
        RequestRGBA(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row size");
        if (record->pixels == nullptr) {
            allocated = ImageDecode_AllocPixels(width, height, false);
            if (allocated == nullptr) png_error(png, "out of memory");
        }
        unsigned char* pixels = allocated ? allocated : record->pixels;
        rows = static_cast<png_bytep*>(MemoryManager::Alloc(sizeof(png_bytep) * height, __FILE__, __LINE__, false));
        if (rows == nullptr) png_error(png, "out of memory");
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * width * 4;
        png_read_image(png, rows);
        png_read_end(png, nullptr);
        MemoryManager::Free(rows);
        rows = nullptr;
        if (allocated) {
            record->pixels = allocated;
            record->ownsPixels = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Halves the image in place while the global texture scale asks for it.
void ApplyGlobalScale(unsigned char* pixels, int* width, int* height) {
    int scale = TextureGlobalScale;
    if (scale <= 1) return;
    for (;;) {
        if (*width <= 1 || *height < 2) return;
        HalfTextureRGBA(*width / 2, *height / 2, pixels, *width, *height, pixels);
        *width /= 2;
        *height /= 2;
        if (scale < 4) return;
        scale /= 2;
    }
}

}  // namespace

bool ReadPNG(PNGDecodeRecord* record) { return Decode(record, false, "ReadPNG :: a PNG error occured\n"); }

bool ReadPNGProbe(PNGDecodeRecord* record) {
    PNGDecodeRecord probe;
    probe.data = record->data;
    probe.size = record->size;
    const bool read = Decode(&probe, true, "ReadPNG :: a PNG error occured\n");
    record->width = probe.width;
    record->height = probe.height;
    record->error = probe.error;
    return read;
}

void PNGDecodeRecord_Release(PNGDecodeRecord* record) {
    if (record->ownsPixels) MemoryManager::Free(record->pixels);
    record->pixels = nullptr;
    record->ownsPixels = false;
}

void GetPNGSizeFromHeader(const void* data, int size, int* width, int* height) {
    PNGDecodeRecord record;
    record.data = static_cast<const unsigned char*>(data);
    record.size = size;
    if (ReadPNGProbe(&record)) {
        *width = record.width;
        *height = record.height;
    } else {
        *width = *height = -1;
    }
}

unsigned char* DecodePNG(const void* data, int size, int* width, int* height, bool applyGlobalScale) {
    *width = *height = -1;
    PNGDecodeRecord record;
    record.data = static_cast<const unsigned char*>(data);
    record.size = size;
    if (!ReadPNG(&record)) return nullptr;
    *width = record.width;
    *height = record.height;
    if (applyGlobalScale) ApplyGlobalScale(record.pixels, width, height);
    return record.pixels;
}

bool DecodePNGInto(const void* data, int size, unsigned char* pixels, int* width, int* height, bool applyGlobalScale) {
    *width = *height = -1;
    if (pixels == nullptr) return false;
    PNGDecodeRecord record;
    record.data = static_cast<const unsigned char*>(data);
    record.size = size;
    record.pixels = pixels;
    if (!ReadPNG(&record)) return false;
    *width = record.width;
    *height = record.height;
    if (applyGlobalScale) ApplyGlobalScale(pixels, width, height);
    return true;
}

void FreeDecodedPNG(unsigned char* pixels) { MemoryManager::Free(pixels); }
