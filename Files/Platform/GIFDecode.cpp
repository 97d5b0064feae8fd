#include "Files/Platform/GIFDecode.h"

#include "Files/Base/Console.h"
#include "Files/Platform/ImageFormat.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <gif_lib.h>

namespace {

struct MemoryReader {
    const unsigned char* data;
    size_t size;
    size_t at;
};

// Copies only when the whole count is there; giflib treats a short read as
// the end of the data.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (count < 0 || static_cast<size_t>(count) > reader->size - reader->at) return 0;
    std::memcpy(out, reader->data + reader->at, static_cast<size_t>(count));
    reader->at += static_cast<size_t>(count);
    return count;
}

GifFileType* Open(MemoryReader* reader) {
    int error = 0;
    return DGifOpen(reader, ReadFromMemory, &error);
}

void Close(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

// Gives every transparent pixel the mean colour of its opaque neighbours, in
// raster order (so a pixel already filled still counts as transparent).
void FillTransparent(unsigned char* pixels, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
            if (p[3] != 0) continue;
            int sum[3] = {0, 0, 0};
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const unsigned char* n = pixels + (static_cast<size_t>(ny) * width + nx) * 4;
                    if (n[3] == 0) continue;
                    sum[0] += n[0], sum[1] += n[1], sum[2] += n[2];
                    ++count;
                }
            }
            if (count == 0) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(sum[c] / count);
        }
    }
}

// The transparency flag and colour of a graphics control block; -1 when the
// block is not one or has no transparency.
int TransparentIndexOf(int function, const GifByteType* block) {
    if (function != GRAPHICS_EXT_FUNC_CODE || block == nullptr || block[0] != 4 || !(block[1] & 1)) return -1;
    return block[4];
}

// The first image: its descriptor, the transparent colour of the last
// graphics control block before it (-1 for none), and its indices in row
// order (interlaced images are put back in order). Only this image is read,
// one row at a time, so an animated file costs no more than its first frame.
struct FirstImage {
    GifImageDesc desc{};
    int transparent = -1;
    GifByteType* indices = nullptr;
};

bool ReadFirstImage(GifFileType* gif, FirstImage* image) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int function;
            GifByteType* block;
            if (DGifGetExtension(gif, &function, &block) != GIF_OK) return false;
            const int transparent = TransparentIndexOf(function, block);
            if (transparent >= 0) image->transparent = transparent;
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) return false;
        image->desc = gif->Image;
        const int64_t w = image->desc.Width;
        const int64_t h = image->desc.Height;
        if (w <= 0 || h <= 0 || w * h > kImageMaxPixels) return false;
        image->indices = static_cast<GifByteType*>(
            MemoryManager::Alloc(static_cast<uint64_t>(w * h), __FILE__, __LINE__, true));
        if (image->indices == nullptr) return false;
        auto line = [&](int64_t y) { return DGifGetLine(gif, image->indices + y * w, static_cast<int>(w)) == GIF_OK; };
        if (image->desc.Interlace) {
            static const int kStart[4] = {0, 4, 2, 1};
            static const int kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int64_t y = kStart[pass]; y < h; y += kStep[pass]) {
                    if (!line(y)) return false;
                }
            }
        } else {
            for (int64_t y = 0; y < h; ++y) {
                if (!line(y)) return false;
            }
        }
        return true;
    }
}

// Places the first image's indices on the screen, clipped to it.
void Paint(const FirstImage& image, const ColorMapObject& map, unsigned char* pixels, int width, int height) {
    const GifImageDesc& desc = image.desc;
    for (int y = 0; y < desc.Height; ++y) {
        const int sy = desc.Top + y;
        if (sy < 0 || sy >= height) continue;
        for (int x = 0; x < desc.Width; ++x) {
            const int sx = desc.Left + x;
            if (sx < 0 || sx >= width) continue;
            const int index = image.indices[static_cast<size_t>(y) * desc.Width + x];
            unsigned char* p = pixels + (static_cast<size_t>(sy) * width + sx) * 4;
            if (index < map.ColorCount) {
                p[0] = map.Colors[index].Red;
                p[1] = map.Colors[index].Green;
                p[2] = map.Colors[index].Blue;
            }
            p[3] = index == image.transparent ? 0 : 255;
        }
    }
}

}  // namespace

unsigned char* ReadGIF(const void* data, int size, int* width, int* height, bool fill) {
    *width = *height = -1;
    if (data == nullptr || size <= 0) return nullptr;
    MemoryReader reader{static_cast<const unsigned char*>(data), static_cast<size_t>(size), 0};
    GifFileType* gif = Open(&reader);
    if (gif == nullptr) {
        g_RunnerConsole->Output("ReadGIF :: a GIF error occured\n");
        return nullptr;
    }
    FirstImage first;
    const int w = gif->SWidth;
    const int h = gif->SHeight;
    unsigned char* pixels = nullptr;
    if (ReadFirstImage(gif, &first)) pixels = ImageDecode_AllocPixels(w, h, true);
    if (pixels == nullptr) {
        MemoryManager::Free(first.indices);
        Close(gif);
        g_RunnerConsole->Output("ReadGIF :: a GIF error occured\n");
        return nullptr;
    }
    // The image's own colour map is what giflib holds after its descriptor.
    const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : first.desc.ColorMap;
    if (map != nullptr) {
        Paint(first, *map, pixels, w, h);
        if (fill) FillTransparent(pixels, w, h);
    }
    MemoryManager::Free(first.indices);
    Close(gif);
    *width = w;
    *height = h;
    return pixels;
}

bool GetGIFInfo(const void* data, int size, int* width, int* height) {
    if (data == nullptr || size <= 0) return false;
    MemoryReader reader{static_cast<const unsigned char*>(data), static_cast<size_t>(size), 0};
    GifFileType* gif = Open(&reader);
    if (gif == nullptr) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    Close(gif);
    return true;
}

void FreeDecodedGIF(unsigned char* pixels) { MemoryManager::Free(pixels); }
