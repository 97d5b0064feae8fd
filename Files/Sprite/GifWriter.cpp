// The GIF table and the frames: each open GIF is a giflib encoder writing
// into a grow buffer of its own. Frames are built in full (record, raster,
// colour map, extension blocks) and handed to the encoder, which writes the
// whole file when the GIF is saved.
#include "Files/Sprite/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Surface.h"
#include "Files/Sprite/NeuQuant.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kPaletteSize = 256;
constexpr int kBufferStartSize = 16384;
// At or under this many pixels NeuQuant has too little to learn from.
constexpr int kTooSmallPixels = 502;

struct OpenGif {
    GifFileType* encoder = nullptr;
    int32_t buffer = -1;
    // Made by the first NeuQuant frame and kept for the next ones, so its
    // colour cache is allocated once a GIF, not once a frame.
    std::unique_ptr<NeuQuant> quantiser;
};

std::vector<OpenGif> s_gifs;

GifColorType FixedPaletteColour(int index) {
    const int r = index >> 5, g = (index >> 2) & 7, b = index & 3;
    GifColorType c;
    c.Red = static_cast<GifByteType>((r + 0.5) * 255 / 8);
    c.Green = static_cast<GifByteType>((g + 0.5) * 255 / 8);
    c.Blue = static_cast<GifByteType>((b + 0.5) * 255 / 4);
    return c;
}

// The encoder's output: its bytes go to the GIF's buffer (none, -1, once
// the GIF is being discarded).
int WriteToBuffer(GifFileType* encoder, const GifByteType* bytes, int length) {
    const auto buffer = static_cast<int32_t>(reinterpret_cast<intptr_t>(encoder->UserData));
    if (buffer >= 0) Buffer_WriteBytes(buffer, bytes, length);
    return length;
}

OpenGif* Find(int32_t gif) {
    if (gif < 0 || static_cast<size_t>(gif) >= s_gifs.size() || s_gifs[gif].encoder == nullptr) return nullptr;
    return &s_gifs[gif];
}

int32_t TakeSlot() {
    for (size_t i = 0; i < s_gifs.size(); ++i)
        if (s_gifs[i].encoder == nullptr) return static_cast<int32_t>(i);
    const size_t first = s_gifs.size();
    s_gifs.resize(first == 0 ? 1 : first * 2);
    return static_cast<int32_t>(first);
}

// The looping block, its sub-block, and the frame's control block: no
// disposal, no transparency, the delay.
bool AddFrameExtensions(SavedImage* frame, int32_t delay) {
    static const GifByteType kLoopForever[3] = {1, 0, 0};
    const GifByteType control[4] = {0, static_cast<GifByteType>(delay & 0xFF),
                                    static_cast<GifByteType>((delay >> 8) & 0xFF), 0xFF};
    int& count = frame->ExtensionBlockCount;
    ExtensionBlock*& blocks = frame->ExtensionBlocks;
    return GifAddExtensionBlock(&count, &blocks, APPLICATION_EXT_FUNC_CODE, 11,
                                reinterpret_cast<unsigned char*>(const_cast<char*>("NETSCAPE2.0"))) == GIF_OK &&
           GifAddExtensionBlock(&count, &blocks, CONTINUE_EXT_FUNC_CODE, 3,
                                const_cast<GifByteType*>(kLoopForever)) == GIF_OK &&
           GifAddExtensionBlock(&count, &blocks, GRAPHICS_EXT_FUNC_CODE, 4, const_cast<GifByteType*>(control)) ==
               GIF_OK;
}

// The part of the surface a frame at (x, y) covers, in surface pixels: what
// is read back. Empty when the frame lies off the surface.
struct Covered {
    int32_t left, top, width, height;
    bool Empty() const { return width <= 0 || height <= 0; }
};

Covered CoveredPart(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sw, int32_t sh) {
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + w, sw), bottom = std::min<int64_t>(int64_t{y} + h, sh);
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(std::max<int64_t>(right - left, 0)),
            static_cast<int32_t>(std::max<int64_t>(bottom - top, 0))};
}

// The frame's image as words: the read-back itself when the frame lies
// wholly on the surface, else a copy with transparent black where the frame
// lies off it (null when there is no memory for it).
const uint32_t* FrameImage(const uint8_t* pixels, const Covered& part, int32_t w, int32_t h, int32_t x, int32_t y,
                           std::unique_ptr<uint32_t[]>& copy) {
    if (part.left == x && part.top == y && part.width == w && part.height == h)
        return reinterpret_cast<const uint32_t*>(pixels);
    copy.reset(new (std::nothrow) uint32_t[static_cast<size_t>(w) * h]());
    if (copy == nullptr || part.Empty()) return copy.get();
    for (int32_t row = 0; row < part.height; ++row)
        std::memcpy(copy.get() + static_cast<size_t>(part.top - y + row) * w + (part.left - x),
                    pixels + static_cast<size_t>(row) * part.width * 4, static_cast<size_t>(part.width) * 4);
    return copy.get();
}

// Learns a palette from the frame's part of the surface (transparent black
// where the frame lies off it) and maps every frame pixel to it; null when
// there is no memory for the frame's image.
ColorMapObject* QuantiseNeuQuant(OpenGif& gif, GifByteType* raster, int32_t w, int32_t h, const uint8_t* pixels,
                                 const Covered& part, int32_t x, int32_t y) {
    const size_t count = static_cast<size_t>(w) * h;
    std::unique_ptr<uint32_t[]> copy;
    const uint32_t* image = FrameImage(pixels, part, w, h, x, y, copy);
    if (image == nullptr) return nullptr;
    if (count <= static_cast<size_t>(kTooSmallPixels)) ErrorHook_Report("Gif too small");
    // Heap-held: the network and its tables are some 10 KB.
    if (gif.quantiser == nullptr) gif.quantiser.reset(new (std::nothrow) NeuQuant);
    NeuQuant* quantiser = gif.quantiser.get();
    if (quantiser == nullptr) return nullptr;
    quantiser->Learn(image, static_cast<int>(count));
    quantiser->BuildIndex();
    GifColorType colours[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) {
        colours[i].Red = static_cast<GifByteType>(quantiser->Red(i));
        colours[i].Green = static_cast<GifByteType>(quantiser->Green(i));
        colours[i].Blue = static_cast<GifByteType>(quantiser->Blue(i));
    }
    quantiser->Map(image, count, raster);
    return GifMakeMapObject(kPaletteSize, colours);
}

// Only the frame's part on the surface is written: the rest keeps the
// background index.
void QuantiseFixed(GifByteType* raster, int32_t w, const uint8_t* pixels, const Covered& part, int32_t x, int32_t y) {
    if (part.Empty()) return;
    for (int32_t row = 0; row < part.height; ++row) {
        const uint8_t* from = pixels + static_cast<size_t>(row) * part.width * 4;
        GifByteType* to = raster + static_cast<size_t>(part.top - y + row) * w + (part.left - x);
        for (int32_t k = 0; k < part.width; ++k) {
            uint32_t colour;
            std::memcpy(&colour, from + static_cast<size_t>(k) * 4, sizeof colour);
            to[k] = static_cast<GifByteType>(Gif_FixedPaletteIndex(colour));
        }
    }
}

// Screen, then each frame's blocks (a continuation block goes on its
// leader's extension), descriptor and rows.
bool WriteFile(GifFileType* gif) {
    // The encoder keeps a copy of the screen's palette in place of ours.
    ColorMapObject* palette = gif->SColorMap;
    gif->SColorMap = nullptr;
    const bool screen = EGifPutScreenDesc(gif, gif->SWidth, gif->SHeight, gif->SColorResolution,
                                          gif->SBackGroundColor, palette) != GIF_ERROR;
    GifFreeMapObject(palette);
    if (!screen) return false;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& frame = gif->SavedImages[i];
        for (int j = 0; j < frame.ExtensionBlockCount; ++j) {
            const ExtensionBlock& block = frame.ExtensionBlocks[j];
            const bool last = j == frame.ExtensionBlockCount - 1 ||
                              frame.ExtensionBlocks[j + 1].Function != CONTINUE_EXT_FUNC_CODE;
            if ((block.Function != CONTINUE_EXT_FUNC_CODE && EGifPutExtensionLeader(gif, block.Function) == GIF_ERROR) ||
                EGifPutExtensionBlock(gif, block.ByteCount, block.Bytes) == GIF_ERROR ||
                (last && EGifPutExtensionTrailer(gif) == GIF_ERROR))
                return false;
        }
        const GifImageDesc& d = frame.ImageDesc;
        if (EGifPutImageDesc(gif, d.Left, d.Top, d.Width, d.Height, d.Interlace, d.ColorMap) == GIF_ERROR) return false;
        for (int y = 0; y < d.Height; ++y)
            if (EGifPutLine(gif, frame.RasterBits + static_cast<size_t>(y) * d.Width, d.Width) == GIF_ERROR) return false;
    }
    return true;
}

// Closing the encoder frees neither the frames nor their blocks: they go first.
bool Close(GifFileType* encoder) {
    GifFreeSavedImages(encoder);
    return EGifCloseFile(encoder, nullptr) == GIF_OK;
}

// Writes the whole file into the GIF's buffer and empties the slot; the
// buffer's index, -1 when the encoder failed (its buffer is deleted then).
int32_t Encode(OpenGif& gif) {
    const int32_t buffer = gif.buffer;
    const bool written = WriteFile(gif.encoder);
    const bool closed = Close(gif.encoder) && written;
    gif = OpenGif{};
    if (closed) return buffer;
    Buffer_Free(buffer);
    return -1;
}

}  // namespace

int Gif_FixedPaletteIndex(uint32_t colour) {
    const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    return blue * 4 / 256 + green * 8 / 256 * 4 + red * 8 / 256 * 32;
}

int32_t Gif_Open(int32_t width, int32_t height, bool hasBackground, uint32_t background) {
    const int32_t slot = TakeSlot();
    const int32_t buffer = Buffer_Create(kBufferStartSize, BUFFER_GROW, 1);
    if (buffer < 0) return -1;
    int error = 0;
    GifFileType* encoder = EGifOpen(reinterpret_cast<void*>(static_cast<intptr_t>(buffer)), WriteToBuffer, &error);
    if (encoder == nullptr) {
        Buffer_Free(buffer);
        return -1;
    }
    GifColorType palette[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) palette[i] = FixedPaletteColour(i);
    encoder->SWidth = width;
    encoder->SHeight = height;
    encoder->SColorResolution = 8;
    encoder->SBackGroundColor = hasBackground ? Gif_FixedPaletteIndex(background) : 0;
    encoder->SColorMap = GifMakeMapObject(kPaletteSize, palette);
    s_gifs[slot] = OpenGif{encoder, buffer, nullptr};
    return slot;
}

int32_t Gif_AddSurface(int32_t gif, int32_t surface, int32_t delay, int32_t x, int32_t y, int32_t quality) {
    OpenGif* open = Find(gif);
    if (open == nullptr || !GR_Surface_Exists(surface)) return -1;
    const int format = GR_Surface_GetFormat(surface);
    if (format != SURFACE_FORMAT_RGBA8) {
        g_RunnerConsole->Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                                GR_Surface_FormatName(format), GR_Surface_FormatName(SURFACE_FORMAT_RGBA8));
        return -1;
    }
    GraphicsTexture* texture = GR_Texture_GetHandle(GR_Surface_GetTexture(surface));
    if (texture == nullptr) return -1;
    GifFileType* encoder = open->encoder;
    const int32_t w = encoder->SWidth, h = encoder->SHeight;
    const size_t count = static_cast<size_t>(w) * h;
    auto* raster = static_cast<GifByteType*>(std::malloc(count));
    if (raster == nullptr) return -1;

    // Only the part of the surface the frame covers is read back.
    const Covered part = CoveredPart(x, y, w, h, GR_Surface_GetWidth(surface), GR_Surface_GetHeight(surface));
    // NeuQuant maps every frame pixel, the fixed palette those on the
    // surface: the background index is needed only off the surface.
    if (quality == 0 && (part.width != w || part.height != h)) std::memset(raster, encoder->SBackGroundColor, count);
    uint8_t* pixels =
        part.Empty() ? nullptr : Graphics::ReadTargetPixels(texture, part.left, part.top, part.width, part.height);
    if (pixels == nullptr && !part.Empty()) {
        std::free(raster);
        return 0;
    }
    ColorMapObject* colours = nullptr;
    if (quality != 0) {
        colours = QuantiseNeuQuant(*open, raster, w, h, pixels, part, x, y);
    } else {
        QuantiseFixed(raster, w, pixels, part, x, y);
    }
    MemoryManager::Free(pixels);
    if (quality != 0 && colours == nullptr) {
        std::free(raster);
        return -1;
    }

    SavedImage* frame = GifMakeSavedImage(encoder, nullptr);
    if (frame == nullptr) {
        std::free(raster);
        GifFreeMapObject(colours);
        return -1;
    }
    // From here the encoder owns the raster, the colour map and the blocks.
    frame->RasterBits = raster;
    frame->ImageDesc = GifImageDesc{0, 0, w, h, false, colours};
    if (!AddFrameExtensions(frame, delay)) return -1;
    return 0;
}

int32_t Gif_SaveBuffer(int32_t gif) {
    OpenGif* open = Find(gif);
    return open != nullptr ? Encode(*open) : -1;
}

int32_t Gif_Save(int32_t gif, const char* fileName) {
    OpenGif* open = Find(gif);
    if (open == nullptr) return -1;
    const int32_t buffer = Encode(*open);
    if (buffer < 0) return -1;
    IBuffer* encoded = Buffer_Get(buffer);
    const bool written = encoded != nullptr && encoded->Save(fileName, 0, -1);
    Buffer_Free(buffer);
    if (written) return 0;
    g_RunnerConsole->Output("gif_save: unable to write %s\n", fileName != nullptr ? fileName : "");
    return -1;
}

void Gif_FreeAll() {
    for (OpenGif& gif : s_gifs) {
        if (gif.encoder == nullptr) continue;
        gif.encoder->UserData = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
        Close(gif.encoder);
        Buffer_Free(gif.buffer);
    }
    s_gifs.clear();
}
