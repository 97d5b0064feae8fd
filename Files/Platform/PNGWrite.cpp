// PNG encoding through libpng into memory; the finished file reaches the
// save area in one write, so a failed encode never leaves half a file.
#include "Files/Platform/PNGWrite.h"

#include <png.h>

#include <vector>

#include "Files/Base/Console.h"
#include "Files/IO/Linux/LoadSave.h"

namespace {

// libpng hands over its output piece by piece. The io pointer is the vector registered through
// png_set_write_fn, so the file grows at its end in memory.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed in place of null, since libpng would then use its default flush, which treats the io
// pointer as a FILE*.
void NoFlush(png_structp) {}

// The encode proper; its stages report the step a libpng error came from.
bool Encode(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        g_RunnerConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        g_RunnerConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp so that a jump back out of libpng never skips the vector's construction
    // or destruction.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // Rows are tightly packed: at width 100, row 2 starts at byte 800.
    for (int r = 0; r < height; ++r)
        rows[static_cast<size_t>(r)] = const_cast<png_bytep>(pixels + static_cast<size_t>(r) * width * 4);
    // The pointer itself is volatile because it changes after setjmp; otherwise its value would be
    // indeterminate once libpng jumps back.
    const char* volatile stage = "[write_png_file] Error during init_io\n";
    bool ok = false;
    // The first pass yields 0 and encodes. A libpng error returns here with a nonzero value and
    // takes the else branch, so ok becomes true only after png_write_end has finished.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &out, AppendBytes, NoFlush);
        stage = "[write_png_file] Error during writing header\n";
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        stage = "[write_png_file] Error during writing bytes";
        png_write_image(png, rows.data());
        stage = "[write_png_file] Error during end of write";
        png_write_end(png, nullptr);
        ok = true;
    } else {
        g_RunnerConsole->Output("%s", stage);
    }
    // Reached after success and after a libpng error alike.
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace

bool write_png_file(const char* path, const uint8_t* pixels, int width, int height) {
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> encoded;
    if (!Encode(encoded, pixels, width, height)) return false;
    if (!LoadSave_WriteFile(path, encoded.data(), encoded.size())) {
        g_RunnerConsole->Output("[write_png_file] File %s could not be opened for writing\n", path);
        return false;
    }
    return true;
}
