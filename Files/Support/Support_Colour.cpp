#include "Files/Support/Support_Colour.h"
#include <cmath>

namespace {

float Clamp255(float x) { return x < 0.0f ? 0.0f : (x > 255.0f ? 255.0f : x); }

uint32_t ChannelByte(float c) {
    const float n = std::trunc(c * 255.0f + 0.5f);
    if (n > 254.0f) return 255;
    if (!(n >= 0.0f)) return 0;
    return static_cast<uint32_t>(n);
}

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

}  // namespace

uint32_t Colour_PackRGB(int r, int g, int b) {
    return (static_cast<uint32_t>(r) << 16) | ((static_cast<uint32_t>(g) << 8) & 0xFFFF) | (static_cast<uint32_t>(b) & 0xFF);
}

uint32_t Colour_FromBytes(const uint8_t* bytes) { return uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2]; }

uint32_t Colour_SwapRedBlue(uint32_t colour) { return (colour & 0xFF00FF00u) | Channel(colour, 0) << 16 | Channel(colour, 16); }

HSV Colour_ClampHSV(float h, float s, float v) { return HSV{Clamp255(h), Clamp255(s), Clamp255(v)}; }

HSV Colour_RGBToHSV(uint32_t rgb) {
    const float r = static_cast<float>(Channel(rgb, 16)) / 255.0f;
    const float g = static_cast<float>(Channel(rgb, 8)) / 255.0f;
    const float b = static_cast<float>(Channel(rgb, 0)) / 255.0f;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    const float delta = max - min;
    const float s = max != 0.0f ? delta / max : 0.0f;
    float h = 0.0f;
    if (s != 0.0f) {
        if (r == max) {
            h = (g - b) * 60.0f / delta;
        } else if (g == max) {
            h = (b - r) * 60.0f / delta + 120.0f;
        } else {
            h = (r - g) * 60.0f / delta + 240.0f;
        }
        if (h < 0.0f) h += 360.0f;
    }
    return Colour_ClampHSV(h * 255.0f / 360.0f, s * 255.0f, max * 255.0f);
}

uint32_t Colour_HSVToRGB(HSV hsv) {
    const float s = hsv.saturation / 255.0f;
    const float v = hsv.value / 255.0f;
    float r = v;
    float g = v;
    float b = v;
    if (s != 0.0f) {
        const float hh = hsv.hue * 360.0f / 255.0f;
        const float x = hh == 360.0f ? 0.0f : hh / 60.0f;
        // Out-of-range hues fall to the last sector instead of overflowing.
        const float whole = std::trunc(x);
        const int i = (whole >= 0.0f && whole < 6.0f) ? static_cast<int>(whole) : 6;
        const float f = x - whole;
        const float p = (1.0f - s) * v;
        const float q = (1.0f - s * f) * v;
        const float t = (1.0f - s * (1.0f - f)) * v;
        switch (i) {
            case 0: r = v; g = t; b = p; break;
            case 1: r = q; g = v; b = p; break;
            case 2: r = p; g = v; b = t; break;
            case 3: r = p; g = q; b = v; break;
            case 4: r = t; g = p; b = v; break;
            default: r = v; g = p; b = q; break;
        }
    }
    return ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
}

HSV Colour_ToHSV(uint32_t colour) { return Colour_RGBToHSV(Colour_SwapRedBlue(colour)); }

uint32_t Colour_FromHSV(HSV hsv) { return Colour_SwapRedBlue(Colour_HSVToRGB(hsv)) & 0x00FFFFFFu; }

uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float x = static_cast<float>(Channel(b, shift)) * amount + static_cast<float>(Channel(a, shift)) * (1.0f - amount);
        result |= (static_cast<uint32_t>(std::lrint(x)) & 0xFF) << shift;
    }
    return result;
}

uint32_t Colour_Multiply(uint32_t a, uint32_t b) {
    const uint32_t red = static_cast<uint32_t>(Channel(a, 0) * Channel(b, 0) / 255.0);
    const uint32_t green = Channel(a, 8) * Channel(b, 8) / 255;
    const uint32_t blue = Channel(a, 16) * Channel(b, 16) / 255;
    return red + (green << 8) + (blue << 16);
}
