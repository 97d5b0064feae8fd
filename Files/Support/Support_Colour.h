#pragma once
// Colours are 32-bit words: red in bits 0-7, green 8-15, blue 16-23, alpha
// 24-31. The conversions work on RGB-ordered words (red in bits 16-23) and on
// hue, saturation and value each on a 0 to 255 scale; results carry alpha 0.
#include <cstdint>

struct HSV {
    float hue;
    float saturation;
    float value;
};

uint32_t Colour_PackRGB(int r, int g, int b);
uint32_t Colour_FromBytes(const uint8_t* bytes);
uint32_t Colour_SwapRedBlue(uint32_t colour);
HSV Colour_ClampHSV(float h, float s, float v);
HSV Colour_RGBToHSV(uint32_t rgb);
uint32_t Colour_HSVToRGB(HSV hsv);
HSV Colour_ToHSV(uint32_t colour);
uint32_t Colour_FromHSV(HSV hsv);
uint32_t Colour_Merge(uint32_t a, uint32_t b, float amount);
uint32_t Colour_Multiply(uint32_t a, uint32_t b);
