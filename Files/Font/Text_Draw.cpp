// The draw_text family: select the font, split the text, place the lines by
// the alignment state and hand each line to a glyph run. An SDF font with a
// drop shadow is drawn twice: the shadow pass moved by the shadow offset,
// then the main pass.
#include <cmath>

#include "Files/Font/FontEffects.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/Text.h"
#include "Files/Graphics/Graphics.h"

namespace {

// One line list for every draw: text drawing runs on the main thread only
// and never re-enters itself.
TStringList s_lines;

// Runs `drawLines(shadowPass)` once or, with a shadow, twice, each pass
// inside the SDF shader set-up of an SDF font.
template <typename Lines>
void Passes(CFontQX* font, const FontEffects* effects, Lines drawLines) {
    // Without a shadow the loop starts at pass 1, so drawLines runs once with shadowPass false.
    // With one, pass 0 comes first so that the main glyphs land on top of the shadow.
    const bool shadow = Font_UsesEffects(font, effects);
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        const bool shadowPass = pass == 0;
        if (font->IsSDF()) Font_SetupSDFShader(font, shadowPass, effects);
        drawLines(shadowPass);
        if (font->IsSDF()) Font_RestoreShader();
    }
}

// Returns the shift of a line from x. Left-aligned text is not measured at all; a centred line of
// width 25 gives -12, because the halving is in integers, and a right-aligned one gives -25.
int HorizontalOffset(CFontQX* font, const uint32_t* line) {
    const int align = GR_Text_GetHAlign();
    if (align == 0) return 0;
    const int w = font->TextWidth(line, 0);
    return align == 1 ? -(w / 2) : -w;
}

}  // namespace

void GR_Text_Draw(float x, float y, const char* text, int separation, int wrapWidth) {
    // Selecting comes first: GR_Text_SplitLines measures with the font that this call leaves
    // selected.
    CFontQX* font = GR_Text_SelectFont();
    TStringList& list = s_lines;
    // The clear matters for a null text: GR_Text_SplitLines then returns before Decode has emptied
    // the list, and the lines of the previous draw would appear again.
    list.Clear();
    GR_Text_SplitLines(text, wrapWidth, &list);
    const int lh = font->LineHeight();
    const int sep = separation < 0 ? lh : separation;
    const int n = list.count;
    // The block is one line height plus n - 1 separations. With lh 20, sep 30 and n 3, middle
    // moves y up by 10 + 30 = 40 and bottom by 20 + 60 = 80.
    if (GR_Text_GetVAlign() == 1) y -= static_cast<float>(lh / 2 + ((n - 1) * sep) / 2);
    else if (GR_Text_GetVAlign() == 2) y -= static_cast<float>(lh + (n - 1) * sep);
    const uint32_t colour = GR_GetDrawColour();
    const float alpha = GR_GetDrawAlpha();
    Passes(font, nullptr, [&](bool shadowPass) {
        const float ox = shadowPass ? font->effects.dropShadowOffsetX : 0;
        const float oy = shadowPass ? font->effects.dropShadowOffsetY : 0;
        for (int i = 0; i < n; ++i) {
            const uint32_t* line = list.lines[i].text;
            // An empty line draws nothing but keeps its place, since the vertical offset comes
            // from i and not from a count of drawn lines.
            if (line[0] == 0) continue;
            font->Draw(line, x + ox + static_cast<float>(HorizontalOffset(font, line)),
                       y + oy + static_cast<float>(i * sep), colour, alpha);
        }
    });
}

void GR_Text_DrawColour(float x, float y, const char* text, int separation, int wrapWidth, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha) {
    CFontQX* font = GR_Text_SelectFont();
    TStringList& list = s_lines;
    list.Clear();
    GR_Text_SplitLines(text, wrapWidth, &list);
    const int sep = separation < 0 ? font->LineHeight() : separation;
    const int n = list.count;
    // Here the block counts as n whole separations, unlike in GR_Text_Draw: with a line height of
    // 20, sep 30 and n 3, middle moves y by 45 and bottom by 90.
    if (GR_Text_GetVAlign() == 1) y -= static_cast<float>((n * sep) / 2);
    else if (GR_Text_GetVAlign() == 2) y -= static_cast<float>(n * sep);
    Passes(font, nullptr, [&](bool shadowPass) {
        const float ox = shadowPass ? font->effects.dropShadowOffsetX : 0;
        const float oy = shadowPass ? font->effects.dropShadowOffsetY : 0;
        for (int i = 0; i < n; ++i) {
            const uint32_t* line = list.lines[i].text;
            if (line[0] == 0) continue;
            font->DrawColour(line, x + ox + static_cast<float>(HorizontalOffset(font, line)),
                             y + oy + static_cast<float>(i * sep), alpha, c1, c2, c3, c4);
        }
    });
}

namespace {

// Both transformed entry points: lines step along the rotated vertical.
template <typename Run>
void DrawTransformedLines(float x, float y, const char* text, int separation, int wrapWidth, float xscale,
                          float yscale, float angle, Run run) {
    CFontQX* font = GR_Text_SelectFont();
    TStringList& list = s_lines;
    list.Clear();
    GR_Text_SplitLines(text, wrapWidth, &list);
    const float radians = angle * 3.1415927f / 180.0f;
    const float s = std::sin(radians), c = std::cos(radians);
    const int sep = separation < 0 ? font->LineHeight() : separation;
    // One line down is the scaled separation times (s, c). At angle 0 that is straight down; at
    // 90, with sep 20 and yscale 1, it is 20 to the right and 0 down.
    const float stepX = static_cast<float>(sep) * yscale * s, stepY = static_cast<float>(sep) * yscale * c;
    const int n = list.count;
    const float back = GR_Text_GetVAlign() == 2 ? static_cast<float>(n) : GR_Text_GetVAlign() == 1 ? n * 0.5f : 0.0f;
    x -= back * stepX;
    y -= back * stepY;
    const float xs = xscale * font->scaleX, ys = yscale * font->scaleY;
    Passes(font, nullptr, [&](bool shadowPass) {
        float ox = x, oy = y;
        if (shadowPass) {
            const float dx = font->effects.dropShadowOffsetX, dy = font->effects.dropShadowOffsetY;
            // The shadow offset is scaled and turned with the text: at angle 90 and scale 1, an
            // offset of (2, 3) becomes (3, -2).
            ox += dx * xs * c + dy * ys * s;
            oy += -dx * xs * s + dy * ys * c;
        }
        for (int i = 0; i < n; ++i) {
            const uint32_t* line = list.lines[i].text;
            if (line[0] == 0) continue;
            const int align = GR_Text_GetHAlign();
            const float w = align != 0 ? static_cast<float>(font->TextWidth(line, 0)) * xscale : 0.0f;
            const float h = align == 1 ? -w / 2 : align == 2 ? -w : 0.0f;
            run(font, line, ox + static_cast<float>(i) * stepX + h * c, oy + static_cast<float>(i) * stepY - h * s, xs,
                ys);
        }
    });
}

}  // namespace

void GR_Text_DrawTransformed(float x, float y, const char* text, int separation, int wrapWidth, float xscale,
                             float yscale, float angle) {
    const uint32_t colour = GR_GetDrawColour();
    const float alpha = GR_GetDrawAlpha();
    DrawTransformedLines(x, y, text, separation, wrapWidth, xscale, yscale, angle,
                         [&](CFontQX* font, const uint32_t* line, float lx, float ly, float xs, float ys) {
                             font->DrawTransformed(line, lx, ly, xs, ys, angle, colour, alpha);
                         });
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int separation, int wrapWidth, float xscale,
                                   float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                   float alpha) {
    DrawTransformedLines(x, y, text, separation, wrapWidth, xscale, yscale, angle,
                         [&](CFontQX* font, const uint32_t* line, float lx, float ly, float xs, float ys) {
                             font->DrawTransformedColour(line, lx, ly, xs, ys, angle, c1, c2, c3, c4, alpha);
                         });
}

void GR_Text_DrawTextItem(float x, float y, float charSpacing, TStringList* list, const FontEffects* effects,
                          bool shift) {
    // Uses the font already selected instead of choosing one from the script state. It has to be
    // the font GR_Text_LayoutTextItem measured with, or the offsets stored in the list do not
    // match the glyphs.
    CFontQX* font = GR_Text_SelectedFont();
    if (font == nullptr || list == nullptr) return;
    const uint32_t colour = GR_GetDrawColour();
    const float alpha = GR_GetDrawAlpha();
    const FontEffects& e = effects != nullptr ? *effects : font->effects;
    Passes(font, effects, [&](bool shadowPass) {
        const float ox = shadowPass ? e.dropShadowOffsetX : 0;
        const float oy = shadowPass ? e.dropShadowOffsetY : 0;
        for (int i = 0; i < list->count; ++i) {
            const TStringList::Line& line = list->lines[i];
            if (line.text[0] == 0) continue;
            // Position and justification come from the layout stored in the line, so the script
            // alignment state plays no part here.
            font->DrawSpaced(line.text, x + ox + line.xOffset, y + oy + line.y, alpha, charSpacing,
                             line.justifySpacing, colour, shift);
        }
    });
}
