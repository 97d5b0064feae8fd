// Glyph runs of sprite fonts: each character with a glyph draws the sprite
// frame numbered by the glyph's `w`; spaces advance without drawing. Sprite
// fonts have no kerning. The runs place the sprite origin differently (the
// plain run lets CSprite::Draw apply it, the spaced run adds it to the pen,
// the colour runs draw frames by their top-left corner and so take it off).
#include <cmath>

#include "Files/Font/FontQX.h"
#include "Files/Font/FontRun.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_Colour.h"

namespace {

CSprite* FontSprite(const CFontQX* font) {
    return Sprite_Exists(font->spriteIndex) ? Sprite_Get(font->spriteIndex) : nullptr;
}

float Ratio(float r, int w) { return w != 0 ? r / static_cast<float>(w) : 0.0f; }

// The rotated placement shared by the transformed runs: s, c of the angle,
// the pen direction (c x xs, -s x xs) and the pen start before the sprite
// origin is applied.
struct RotatedPen {
    float s, c, dx, dy, px, py;
    RotatedPen(const CFontQX* font, float x, float y, float xs, float ys, float angle) {
        const float radians = angle * 0.017453292f;
        s = std::sin(radians);
        c = std::cos(radians);
        dx = c * xs;
        dy = -s * xs;
        px = x - static_cast<float>(font->ascenderOffset) * ys * s;
        py = y - static_cast<float>(font->ascenderOffset) * ys * c;
    }
    // The sprite origin rotated and scaled with xs for both components.
    void OriginShift(const CSprite* sprite, float xs, float sign) {
        const float xo = static_cast<float>(sprite->xOrigin), yo = static_cast<float>(sprite->yOrigin);
        px += sign * (c * xs * xo + s * xs * yo);
        py += sign * (c * xs * yo - s * xs * xo);
    }
};

}  // namespace

void FontRun_SpriteDraw(CFontQX* font, const uint32_t* line, float x, float y, float xs, float ys, float angle,
                        uint32_t colour, float alpha) {
    CSprite* sprite = FontSprite(font);
    if (sprite == nullptr) return;
    if (std::fabs(angle) < 0.001f) {
        // y is already moved up by the ascender offset.
        float pen = x;
        for (const uint32_t* p = line; *p != 0; ++p) {
            const FontGlyph* g = font->GetGlyph(static_cast<int>(*p), true);
            if (g == nullptr) continue;
            if (*p != ' ') sprite->Draw(colour, static_cast<float>(g->w), pen + g->offset * xs, y, xs, ys, angle, alpha);
            pen += g->shift * xs;
        }
        return;
    }
    RotatedPen pen(font, x, y, xs, ys, angle);
    pen.OriginShift(sprite, xs, 1.0f);
    for (const uint32_t* p = line; *p != 0; ++p) {
        const FontGlyph* g = font->GetGlyph(static_cast<int>(*p), true);
        if (g == nullptr) continue;
        if (*p != ' ')
            sprite->Draw(colour, static_cast<float>(g->w), pen.px + g->offset * pen.dx, pen.py + g->offset * pen.dy, xs,
                         ys, angle, alpha);
        pen.px += g->shift * pen.dx;
        pen.py += g->shift * pen.dy;
    }
}

void FontRun_SpriteDrawSpaced(CFontQX* font, const uint32_t* line, float x, float y, float alpha, float charSpacing,
                              uint32_t colour) {
    CSprite* sprite = FontSprite(font);
    if (sprite == nullptr) return;
    const float sx = font->scaleX, sy = font->scaleY;
    float pen = x + static_cast<float>(sprite->xOrigin) * sx;
    const float top = y + static_cast<float>(sprite->yOrigin) * sy;
    for (const uint32_t* p = line; *p != 0; ++p) {
        const FontGlyph* g = font->GetGlyph(static_cast<int>(*p), true);
        if (g != nullptr) {
            if (*p != ' ') sprite->Draw(colour, static_cast<float>(g->w), pen + g->offset * sx, top, sx, sy, 0, alpha);
            pen += g->shift * sx;
        }
        pen += charSpacing;
    }
}

void FontRun_SpriteDrawColour(CFontQX* font, const uint32_t* line, float x, float y, float xs, float ys, float angle,
                              bool rotated, int width, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                              float alpha) {
    CSprite* sprite = FontSprite(font);
    if (sprite == nullptr) return;
    const float fw = static_cast<float>(sprite->width), fh = static_cast<float>(sprite->height);
    float px, py, dx, dy;
    if (rotated) {
        RotatedPen pen(font, x, y, xs, ys, angle);
        pen.OriginShift(sprite, xs, -1.0f);
        px = pen.px, py = pen.py, dx = pen.dx, dy = pen.dy;
    } else {
        // y is already moved up by the ascender offset.
        px = x - static_cast<float>(sprite->xOrigin) * xs;
        py = y - static_cast<float>(sprite->yOrigin) * ys;
        dx = xs, dy = 0;
        angle = 0;
    }
    float run = 0;
    for (const uint32_t* p = line; *p != 0; ++p) {
        const FontGlyph* g = font->GetGlyph(static_cast<int>(*p), true);
        if (g == nullptr) continue;
        const float next = run + g->shift * font->scaleX;
        if (*p != ' ')
            sprite->DrawGeneral(Colour_Merge(c1, c2, Ratio(run, width)), Colour_Merge(c1, c2, Ratio(next, width)),
                                Colour_Merge(c4, c3, Ratio(next, width)), Colour_Merge(c4, c3, Ratio(run, width)),
                                static_cast<float>(g->w), 0, 0, fw, fh, px + g->offset * dx, py + g->offset * dy, xs,
                                ys, angle, alpha);
        px += g->shift * dx;
        py += g->shift * dy;
        run = next;
    }
}
