// Colours taken apart, single pixels read back into script values, and the
// number arrays that built-ins return vectors and matrices as.
#include <cstring>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Graphics/Graphics.h"
#include "Platform/MemoryManager.h"

namespace {

// Turns the raw bytes of one pixel into a script value, chosen by a numeric format code.
// GR_ReadPixel fetches the pixel, has PixelToValue decode it and frees the buffer. Integer formats
// give a single number; half and float formats give an array of four, built by CreateRealArray.
// Packed colours hold red in the lowest byte, then green, then blue.
float HalfAt(const uint8_t* p) {
    uint16_t half;
    std::memcpy(&half, p, sizeof half);
    const uint32_t bits = HalfToFloat(half);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Copies the bytes because a pixel pointer need not be aligned for a float.
float FloatAt(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

// Stretches 0..15 over 0..255, so 15 becomes 255.
uint32_t NibbleToByte(uint32_t n) {
    const uint32_t b = static_cast<uint32_t>(static_cast<float>(n) / 15.0f * 255.0f);
    return b > 255 ? 255 : b;
}

}  // namespace

uint32_t Colour_GetRed(uint32_t colour) { return colour & 0xFF; }
uint32_t Colour_GetGreen(uint32_t colour) { return (colour >> 8) & 0xFF; }
uint32_t Colour_GetBlue(uint32_t colour) { return (colour >> 16) & 0xFF; }
// Nothing is clamped: 1, 2, 3 gives 1 + 512 + 196608 = 197121, but a green of 256 carries into
// blue.
uint32_t Colour_MakeRGB(int r, int g, int b) {
    return static_cast<uint32_t>(r + g * 256 + static_cast<int>(static_cast<uint32_t>(b) << 16));
}

void CreateRealArray(RValue* result, int n, const double* values) {
    RValue_Free(result);
    RValue_NewArray(result);
    RValueArray* array = result->arr;
    if (array == nullptr) return;
    array->owner = CurrentArrayOwner;
    Array_Resize(array, n);
    // Bounded by the array's real length as well, in case the resize gave fewer than n items.
    for (int i = 0; i < n && i < array->length; ++i) RValue_InitReal(&array->items[i], values[i]);
}

// Returns 1 when decoded, 0 for a null pixel and -1 for an unknown format; the last two leave the
// number 0 set here.
int PixelToValue(RValue* result, const void* pixel, int format) {
    RValue_Free(result);
    RValue_InitReal(result, 0);
    if (pixel == nullptr) return 0;
    const auto* p = static_cast<const uint8_t*>(pixel);
    switch (format) {
        case 6: {
            uint32_t word;
            std::memcpy(&word, p, sizeof word);
            RValue_InitReal(result, static_cast<double>(word));
            return 1;
        }
        case 9: {
            // One-channel formats are padded with zeros, so scripts index them like four-channel
            // ones.
            const double values[4] = {HalfAt(p), 0, 0, 0};
            CreateRealArray(result, 4, values);
            return 1;
        }
        case 10: {
            const double values[4] = {FloatAt(p), 0, 0, 0};
            CreateRealArray(result, 4, values);
            return 1;
        }
        case 11: {
            uint16_t v;
            std::memcpy(&v, p, sizeof v);
            // Alpha is the top nibble, then red, green and blue; the result is reordered, so
            // 0xF00F becomes 0xFFFF0000.
            const uint32_t a = NibbleToByte(v >> 12), r = NibbleToByte((v >> 8) & 15), g = NibbleToByte((v >> 4) & 15),
                           b = NibbleToByte(v & 15);
            RValue_InitReal(result, static_cast<double>(r | (g << 8) | (b << 16) | (a << 24)));
            return 1;
        }
        case 12: RValue_InitReal(result, p[0]); return 1;
        case 13: {
            uint16_t v;
            std::memcpy(&v, p, sizeof v);
            RValue_InitReal(result, v);
            return 1;
        }
        case 14: {
            const double values[4] = {HalfAt(p), HalfAt(p + 2), HalfAt(p + 4), HalfAt(p + 6)};
            CreateRealArray(result, 4, values);
            return 1;
        }
        case 15: {
            const double values[4] = {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8), FloatAt(p + 12)};
            CreateRealArray(result, 4, values);
            return 1;
        }
        default: return -1;
    }
}

bool GR_ReadPixel(int x, int y, RValue* value) {
    int format = 6;
    uint8_t* pixels = Graphics::ReadBackBufferPixels(x, y, 1, 1, &format);
    if (pixels == nullptr) {
        RValue_Free(value);
        RValue_InitReal(value, 0);
        return false;
    }
    PixelToValue(value, pixels, format);
    if (RValue_IsNumber(value)) {
        const auto whole = static_cast<int64_t>(value->real);
        // Goes through int64 because converting a double outside the uint32 range directly is
        // undefined; the second cast keeps the low 32 bits.
        RValue_InitReal(value, static_cast<double>(static_cast<uint32_t>(whole)));
    }
    MemoryManager::Free(pixels);
    return true;
}
