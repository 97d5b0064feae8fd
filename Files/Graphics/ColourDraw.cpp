// The draw colour and alpha that primitives, text and sprites take, and the
// colour helpers built on them: alpha bytes, merged colours and the four
// corner colours of a quad (optionally carrying the corner index for shaders).
#include <cmath>

#include "Files/Graphics/Graphics.h"
#include "Files/Support/Support_Colour.h"

uint32_t Draw_Colour = 0xFFFFFFFFu;
uint32_t Draw_DefaultColour = 0xFFFFFFFFu;
bool CornerIdFlag = false;

namespace {

// Quad colour sets: the white ones are rebuilt only when the alpha moves.
struct QuadColourCache {
    float whiteAlpha = 1.0f;
    uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t whiteCorner[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    uint32_t other[4] = {};
};
QuadColourCache s_quad;

void FillCornerIds(uint32_t* out, uint32_t w) {
    const uint32_t m = w & ~0x10001u;
    out[0] = m;
    out[1] = m | 1u;
    out[2] = m | 0x10000u;
    out[3] = w | 0x10001u;
}

}  // namespace

uint32_t Alpha_ToByte(float alpha) {
    if (!(alpha > 0.0f)) return 0;
    if (alpha > 1.0f) alpha = 1.0f;
    return static_cast<uint32_t>(alpha * 255.0f);
}

uint32_t GR_ColourWithAlpha(uint32_t colour, uint32_t alphaByte) { return (colour & 0xFFFFFFu) | (alphaByte << 24); }

void GR_SetDrawColour(uint32_t colour) { Draw_Colour = (colour & 0xFFFFFFu) | (Draw_Colour & 0xFF000000u); }

void GR_SetDrawAlpha(float alpha) { Draw_Colour = GR_ColourWithAlpha(Draw_Colour, Alpha_ToByte(alpha)); }

uint32_t GR_GetDrawColour() { return Draw_Colour; }

int GR_GetDrawAlphaByte() { return static_cast<int>(Draw_Colour >> 24); }

float GR_GetDrawAlpha() { return static_cast<float>(Draw_Colour >> 24) / 255.0f; }

uint32_t GR_MergeColour(uint32_t c1, uint32_t c2, float t) { return Colour_Merge(c1, c2, t); }

const uint32_t* GR_MakeQuadColours(uint32_t colour, float alpha) {
    const double scaled = static_cast<double>(alpha) * 255.0;
    // A value outside the integer range counts as negative.
    const int64_t a = (scaled >= -2147483648.0 && scaled < 2147483648.0) ? static_cast<int64_t>(scaled) : -1;
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
        if (std::fabs(alpha - s_quad.whiteAlpha) > 0.0001f) {
            s_quad.whiteAlpha = alpha;
            const uint32_t w = a > 255 ? 0xFFFFFFFFu : (a < 0 ? 0x00FFFFFFu : (static_cast<uint32_t>(a) << 24) | 0xFFFFFFu);
            for (uint32_t& c : s_quad.white) c = w;
            const uint32_t m = w & ~0x10001u;
            s_quad.whiteCorner[0] = m;
            s_quad.whiteCorner[1] = m | 1u;
            s_quad.whiteCorner[2] = m | 0x10000u;
            s_quad.whiteCorner[3] = w;
        }
        return CornerIdFlag ? s_quad.whiteCorner : s_quad.white;
    }
    const uint32_t alphaByte = a > 255 ? 255u : (a < 0 ? 0u : static_cast<uint32_t>(a));
    const uint32_t w = (alphaByte << 24) | (colour & 0xFFFFFFu);
    if (CornerIdFlag) {
        FillCornerIds(s_quad.other, w);
    } else {
        for (uint32_t& c : s_quad.other) c = w;
    }
    return s_quad.other;
}
