/*
 * Decodes a JPEG one scanline at a time, widening each row to RGBA, or reads just its dimensions.
 * Both public readers start with Begin, and both call setjmp before it, because any libjpeg call
 * may fail by jumping back through ErrorExit. That jump skips destructors, so code between setjmp
 * and the end of a decode should hold plain data and release it in the recovery branch.
 */
#include "Files/Platform/JPEGDecode.h"

#include "Files/Platform/ImageFormat.h"
#include "Platform/MemoryManager.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>

namespace {

// libjpeg's own error exit ends the process; this one returns to the decode.
struct ErrorManager {
    // Must stay the first member: libjpeg keeps only a pointer to base, and ErrorExit casts that
    // pointer back to the whole record.
    jpeg_error_mgr base;
    jmp_buf recovery;
};

void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->recovery, 1); }
// Warnings about damaged but decodable data are not reported.
void IgnoreMessage(j_common_ptr) {}

// A decompressor over the bytes, its header read. The memory source of
// libjpeg-turbo ends short data with an end-of-image marker, so a truncated
// file decodes to what it holds instead of waiting for more.
bool Begin(jpeg_decompress_struct* info, ErrorManager* errors, const void* data, int size) {
    // jpeg_std_error fills in all the handlers, so the two replacements come after it. The error
    // manager has to be in place before jpeg_create_decompress, which can itself raise an error.
    info->err = jpeg_std_error(&errors->base);
    errors->base.error_exit = ErrorExit;
    errors->base.output_message = IgnoreMessage;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    int header;
    do {
        header = jpeg_read_header(info, TRUE);
    } while (header == JPEG_HEADER_TABLES_ONLY);
    return header == JPEG_HEADER_OK;
}

void ConvertRow(const JSAMPLE* row, int width, int components, unsigned char* out) {
    for (int x = 0; x < width; ++x, out += 4) {
        const JSAMPLE* in = row + x * components;
        switch (components) {
        case 1: out[0] = out[1] = out[2] = in[0], out[3] = 255; break;
        case 3: out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255; break;
        case 4: out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3]; break;
        default: break;  // left cleared
        }
    }
}

}  // namespace

unsigned char* ReadJPEG(const void* data, int size, int* width, int* height) {
    *width = *height = -1;
    if (data == nullptr || size <= 0) return nullptr;
    jpeg_decompress_struct info;
    ErrorManager errors;
    // Volatile: changed between setjmp and a possible longjmp.
    JSAMPLE* volatile row = nullptr;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&info);
        MemoryManager::Free(row);
        MemoryManager::Free(pixels);
        return nullptr;
    }
    if (!Begin(&info, &errors, data, size)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Gives the output size before decompression starts, so an image that is too large is turned
    // away before its buffers are allocated.
    jpeg_calc_output_dimensions(&info);
    const int64_t w = info.output_width;
    const int64_t h = info.output_height;
    if (w <= 0 || h <= 0 || w * h > kImageMaxPixels) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    row = static_cast<JSAMPLE*>(MemoryManager::Alloc(static_cast<uint64_t>(w * components), __FILE__, __LINE__, false));
    pixels = ImageDecode_AllocPixels(w, h, true);
    // Uses the same cleanup as a libjpeg error, since one of the two buffers may have been
    // allocated.
    if (row == nullptr || pixels == nullptr) longjmp(errors.recovery, 1);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline. For a width
        // of 100, row 2 goes to byte offset 800.
        const JDIMENSION y = info.output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
        ConvertRow(row, static_cast<int>(w), components, pixels + static_cast<size_t>(y) * w * 4);
    }
    // Raises an error if scanlines are still unread, so leaving the loop early ends in the
    // recovery branch and returns null, not a partial image.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    MemoryManager::Free(row);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return pixels;
}

bool GetJPEGInfo(const void* data, int size, int* width, int* height) {
    if (data == nullptr || size <= 0) return false;
    jpeg_decompress_struct info;
    ErrorManager errors;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const bool read = Begin(&info, &errors, data, size);
    // On failure width and height keep the caller's values, unlike in ReadJPEG, which sets them to
    // -1 first.
    if (read) {
        jpeg_calc_output_dimensions(&info);
        *width = static_cast<int>(info.output_width);
        *height = static_cast<int>(info.output_height);
    }
    jpeg_destroy_decompress(&info);
    return read;
}

void FreeDecodedJPEG(unsigned char* pixels) { MemoryManager::Free(pixels); }
