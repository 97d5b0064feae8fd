// Sprite drawing: each operation picks the frame from an image index, culls
// the sprite against the view where it may, and hands the frame to the
// renderer of the sprite's kind (skeleton, vector, nine-slice, or the frame's
// texture region as one textured quad).
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Base/Profiler.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Instance/CInstance.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr const char* kNineSliceRefusal = "This function can't be used to draw sprites that have nine-slice drawing enabled";

float Radians(float degrees) { return degrees * kDegreesToRadians; }

// floor(index) wrapped into the frames.
int FrameOf(float imageIndex, int frameCount) { return FloorWrap(imageIndex, frameCount); }

// The index truncated toward zero, then wrapped.
int TruncatedFrameOf(float imageIndex, int frameCount) {
    if (!std::isfinite(imageIndex) || frameCount <= 0) return 0;
    double wrapped = std::fmod(std::trunc(static_cast<double>(imageIndex)), frameCount);
    if (wrapped < 0) wrapped += frameCount;
    return static_cast<int>(wrapped);
}

// The frame's texture: its region when the sprite has page entries, else
// no texture id (sprites made at run time keep their own).
TPE* FrameRegion(const CSprite* s, int frame) { return const_cast<TPE*>(s->GetFrameTPE(frame)); }

void LogFailure(const CSprite* s, const char* number) {
    if (number == nullptr) {
        g_RunnerConsole->Output("Error attempting to draw sprite %s\n", s->name != nullptr ? s->name : "");
    } else {
        g_RunnerConsole->Output("Error attempting to draw sprite (%s) %s\n", number, s->name != nullptr ? s->name : "");
    }
}

// True when a sphere of radius r around (px, py) at the draw depth, placed
// by the world matrix `w`, lies outside one of the view's planes.
bool OutsideView(const Matrix44& w, float px, float py, float r) {
    const float* m = w.m;
    const float z = GR_Depth;
    const float cx = m[0] * px + m[4] * py + m[8] * z + m[12];
    const float cy = m[1] * px + m[5] * py + m[9] * z + m[13];
    const float cz = m[2] * px + m[6] * py + m[10] * z + m[14];
    const float* planes = GR_GetFrustumPlanes();
    for (int p = 0; p < 6; ++p) {
        const float* q = planes + p * 4;
        if (q[0] * cx + q[1] * cy + q[2] * cz + q[3] < -r) return true;
    }
    return false;
}

// The largest length of the three axis vectors of the world matrix `w`.
float WorldScale(const Matrix44& w) {
    const float* m = w.m;
    float s = 0;
    for (int c = 0; c < 3; ++c) {
        const float length = std::sqrt(m[c] * m[c] + m[4 + c] * m[4 + c] + m[8 + c] * m[8 + c]);
        if (length > s) s = length;
    }
    return s;
}

// Culling of the transformed operations: the frame's bounding sphere.
bool Culled(const CSprite* s, float x, float y, float xScale, float yScale) {
    if (!GR_SpriteCull || s->kind == SPRITE_SKELETON) return false;
    const Matrix44 w = Graphics::GetMatrix(MATRIX_WORLD);
    const float r = std::fmax(std::fabs(s->radius * xScale), std::fabs(s->radius * yScale)) * WorldScale(w);
    return OutsideView(w, x, y, r);
}

bool CulledSimple(const CSprite* s, float x, float y) {
    if (!GR_SpriteCull || s->kind == SPRITE_SKELETON) return false;
    const Matrix44 w = Graphics::GetMatrix(MATRIX_WORLD);
    return OutsideView(w, x, y, static_cast<float>(s->radius) * WorldScale(w));
}

// Nothing is drawn without frames, nor for a negative index into a sequence's.
bool NothingToDraw(const CSprite* s, float imageIndex) {
    return s->frameCount < 1 || (imageIndex < 0 && s->hasSequence);
}

// The forms that place part of a frame or its corners cannot slice it: they
// report that and draw nothing.
bool RefusedNineSlice(const CSprite* s) {
    if (s->NineSliceEnabled()) ErrorHook_Report("%s", kNineSliceRefusal);
    return s->NineSliceEnabled();
}

// Draws through the frame's page region when the sprite has page entries,
// else through the sprite's own texture; a failure is logged with the
// number that tells the path apart.
template <typename ByRegion, typename ByTexture>
void DrawThrough(const CSprite* s, ByRegion byRegion, ByTexture byTexture, const char* regionNumber,
                 const char* textureNumber) {
    if (s->pageEntries != nullptr) {
        if (!byRegion()) LogFailure(s, regionNumber);
    } else if (!byTexture()) {
        LogFailure(s, textureNumber);
    }
}

// Where a whole frame goes and how it is tinted; the defaults are the plain
// forms' (white, unscaled, unrotated, opaque).
struct Placement {
    float x, y;
    uint32_t colour = 0xFFFFFFFFu;
    float xScale = 1, yScale = 1, angle = 0, alpha = 1;
};

// Vector and nine-slice frames at the placement; false for the kinds that
// draw their frame's texture, which each form hands to the renderer its own
// way. Skeletons are drawn by the callers, which pass them different indices.
bool DrawShapedFrame(CSprite* s, int vectorFrame, int nineSliceFrame, const Placement& p) {
    if (s->kind == SPRITE_VECTOR) {
        s->DrawVector(vectorFrame, p.colour, s->xOrigin, s->yOrigin, p.x, p.y, p.xScale, p.yScale, p.angle, p.alpha);
    } else if (s->NineSliceEnabled()) {
        s->nineSlice->Draw(p.colour, nineSliceFrame, s, false, p.x, p.y, s->width * p.xScale, s->height * p.yScale,
                           p.angle, p.alpha);
    } else {
        return false;
    }
    return true;
}

// A bitmap frame drawn transformed.
void DrawFrame(const CSprite* s, int frame, const Placement& p, const char* regionNumber, const char* idNumber) {
    DrawThrough(
        s,
        [&] {
            return GR_Texture_DrawTPE(FrameRegion(s, frame), p.colour, s->xOrigin, s->yOrigin, p.x, p.y, p.xScale,
                                      p.yScale, Radians(p.angle), p.alpha);
        },
        [&] {
            return GR_Texture_Draw(-1, p.colour, s->xOrigin, s->yOrigin, p.x, p.y, p.xScale, p.yScale,
                                   Radians(p.angle), p.alpha);
        },
        regionNumber, idNumber);
}

void DrawFrameSimple(const CSprite* s, int frame, float x, float y, const char* regionNumber, const char* idNumber) {
    DrawThrough(
        s, [&] { return GR_Texture_DrawSimpleTPE(FrameRegion(s, frame), x - s->xOrigin, y - s->yOrigin); },
        [&] { return GR_Texture_DrawSimple(-1, x - s->xOrigin, y - s->yOrigin); }, regionNumber, idNumber);
}

// An instance drawing its skeleton sprite passes the frames its animation
// wrapped since the last draw once, and is the current draw instance.
void DrawSkeletonOfInstance(CSprite* s, CInstance* instance, uint32_t colour, float x, float y, float xScale,
                            float yScale, float angle, float alpha) {
    const float index = instance->GetImageIndex() + instance->i_framecarry;
    instance->i_framecarry = 0;
    CurrentDrawInstance = instance;
    Skeleton_DrawSprite(s, colour, index, x, y, xScale, yScale, angle, alpha);
    CurrentDrawInstance = nullptr;
}

}  // namespace

void CSprite::Draw(uint32_t colour, float imageIndex, float x, float y, float xScale, float yScale, float angle,
                   float alpha) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_SPRITE_DRAW);
    if (NothingToDraw(this, imageIndex)) return;
    const int frame = FrameOf(imageIndex, frameCount);
    if (Culled(this, x, y, xScale, yScale)) return;
    const Placement placement{x, y, colour, xScale, yScale, angle, alpha};
    if (kind == SPRITE_SKELETON) {
        Skeleton_DrawSprite(this, colour, imageIndex, x, y, xScale, yScale, angle, alpha);
    } else if (!DrawShapedFrame(this, frame, frame, placement)) {
        DrawFrame(this, frame, placement, nullptr, nullptr);
    }
}

bool CSprite::DrawPlaced(const Matrix44& m, const Matrix44& world, uint32_t colour, float imageIndex, float x,
                         float y, float alpha) {
    if (kind != SPRITE_BITMAP || NineSliceEnabled() || pageEntries == nullptr) return false;
    if (NothingToDraw(this, imageIndex)) return true;
    // An index already within the frames needs no wrapping: its floor, the
    // truncation of a number not below zero, is the frame.
    const int frame = imageIndex >= 0 && imageIndex < static_cast<float>(frameCount) ? static_cast<int>(imageIndex)
                                                                                     : FrameOf(imageIndex, frameCount);
    if (GR_SpriteCull) {
        Matrix44 placed;
        Matrix_Multiply(&placed, &m, &world);
        if (OutsideView(placed, x, y, static_cast<float>(radius) * WorldScale(placed))) return true;
    }
    TPE* tpe = FrameRegion(this, frame);
    float cx[4], cy[4];
    if (tpe != nullptr) {
        if (tpe->cropWidth == 0) tpe->cropWidth = 1;
        if (tpe->cropHeight == 0) tpe->cropHeight = 1;
        // The corners of the unscaled, unrotated frame as the transformed
        // draw works them out, then each placed as the vertex stage would.
        const float b = static_cast<float>(xOrigin) - tpe->xOffset, c = static_cast<float>(yOrigin) - tpe->yOffset;
        const float right = tpe->cropWidth - b, bottom = tpe->cropHeight - c;
        const float dx[4] = {-b, right, right, -b};
        const float dy[4] = {-c, -c, bottom, bottom};
        for (int k = 0; k < 4; ++k) {
            const float px = x + dx[k], py = y + dy[k];
            cx[k] = m.m[0] * px + m.m[4] * py + m.m[12];
            cy[k] = m.m[1] * px + m.m[5] * py + m.m[13];
        }
    }
    if (tpe == nullptr ||
        !GR_Texture_DrawPosTPE(tpe, colour, cx[0], cy[0], cx[1], cy[1], cx[2], cy[2], cx[3], cy[3], alpha))
        LogFailure(this, nullptr);
    return true;
}

void CSprite::DrawSimple(float imageIndex, float x, float y) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_SPRITE_DRAW_SIMPLE);
    if (NothingToDraw(this, imageIndex)) return;
    const int frame = FrameOf(imageIndex, frameCount);
    if (CulledSimple(this, x, y)) return;
    if (kind == SPRITE_SKELETON) {
        Skeleton_DrawSprite(this, 0xFFFFFFFFu, imageIndex, x, y, 1, 1, 0, 1);
    } else if (!DrawShapedFrame(this, frame, frame, {x, y})) {
        DrawFrameSimple(this, frame, x, y, "7", "6");
    }
}

void CSprite::DrawInstance(CInstance* instance) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_SPRITE_DRAW);
    if (instance == nullptr || frameCount < 1) return;
    const float x = instance->i_x, y = instance->i_y;
    const float xScale = instance->i_imagescalex, yScale = instance->i_imagescaley;
    const float angle = instance->i_imageangle, alpha = instance->i_imagealpha;
    const uint32_t colour = instance->i_imageblend;
    const float imageIndex = instance->GetImageIndex();
    const int frame = FrameOf(imageIndex, frameCount);
    if (Culled(this, x, y, xScale, yScale)) return;
    const Placement placement{x, y, colour, xScale, yScale, angle, alpha};
    if (kind == SPRITE_SKELETON) {
        DrawSkeletonOfInstance(this, instance, colour, x, y, xScale, yScale, angle, alpha);
    } else if (!DrawShapedFrame(this, frame, frame, placement)) {
        DrawFrame(this, frame, placement, "3", "4");
    }
}

void CSprite::DrawInstanceSimple(CInstance* instance) {
    ProfilerSection section(Profiler::KIND_RUNNER, Profiler::RUNNER_SPRITE_DRAW_SIMPLE);
    if (instance == nullptr) return;
    const float x = instance->i_x, y = instance->i_y;
    if (CulledSimple(this, x, y) || frameCount < 1) return;
    const float imageIndex = instance->GetImageIndex();
    // This form truncates the index for vector and bitmap frames, and floors
    // it for nine-slice ones.
    const int truncated = TruncatedFrameOf(imageIndex, frameCount);
    if (kind == SPRITE_SKELETON) {
        DrawSkeletonOfInstance(this, instance, 0xFFFFFFFFu, x, y, 1, 1, 0, 1);
    } else if (!DrawShapedFrame(this, truncated, FrameOf(imageIndex, frameCount), {x, y})) {
        DrawFrameSimple(this, truncated, x, y, "9", "8");
    }
}

void CSprite::DrawStretched(uint32_t colour, float imageIndex, float x, float y, float w, float h, float alpha) {
    if (NothingToDraw(this, imageIndex)) return;
    if (h <= 0 || w <= 0 || width <= 0 || height <= 0) return;
    const float xScale = w / static_cast<float>(width), yScale = h / static_cast<float>(height);
    if (kind == SPRITE_VECTOR) {
        DrawVector(static_cast<int>(imageIndex), colour, 0, 0, x, y, xScale, yScale, 0, alpha);
        return;
    }
    const int frame = FrameOf(imageIndex, frameCount);
    if (NineSliceEnabled()) {
        nineSlice->Draw(colour, frame, this, true, x, y, w, h, 0, alpha);
        return;
    }
    DrawThrough(
        this, [&] { return GR_Texture_DrawTPE(FrameRegion(this, frame), colour, 0, 0, x, y, xScale, yScale, 0, alpha); },
        [&] { return GR_Texture_Draw(-1, colour, 0, 0, x, y, xScale, yScale, 0, alpha); }, "10", "11");
}

void CSprite::DrawPart(uint32_t colour, float imageIndex, float left, float top, float w, float h, float x, float y,
                       float xScale, float yScale, float alpha) {
    if (NothingToDraw(this, imageIndex) || RefusedNineSlice(this)) return;
    if (kind != SPRITE_BITMAP) return;
    const int frame = FrameOf(imageIndex, frameCount);
    DrawThrough(
        this,
        [&] {
            return GR_Texture_DrawPartTPE(FrameRegion(this, frame), colour, left, top, w, h, x, y, xScale, yScale, 0,
                                          alpha);
        },
        [&] { return GR_Texture_DrawPart(-1, colour, left, top, w, h, x, y, xScale, yScale, 0, alpha); }, "12", "13");
}

void CSprite::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float imageIndex, float left, float top,
                          float w, float h, float x, float y, float xScale, float yScale, float angle, float alpha) {
    if (NothingToDraw(this, imageIndex) || RefusedNineSlice(this)) return;
    if (kind != SPRITE_BITMAP) return;
    const int frame = FrameOf(imageIndex, frameCount);
    if (GR_SpriteCull) {
        const float a = Radians(angle);
        const float sw = w * xScale, sh = h * yScale;
        const float cx = x + (sw * std::cos(a) + sh * std::sin(a)) / 2;
        const float cy = y + (sh * std::cos(a) - sw * std::sin(a)) / 2;
        const Matrix44 world = Graphics::GetMatrix(MATRIX_WORLD);
        if (OutsideView(world, cx, cy, 0.5f * std::sqrt(sw * sw + sh * sh) * WorldScale(world))) return;
    }
    DrawThrough(
        this,
        [&] {
            return GR_Texture_DrawGeneralTPE(FrameRegion(this, frame), c1, c2, c3, c4, left, top, w, h, x, y, xScale,
                                             yScale, Radians(angle), alpha);
        },
        [&] {
            return GR_Texture_DrawGeneral(-1, c1, c2, c3, c4, left, top, w, h, x, y, xScale, yScale, Radians(angle),
                                          alpha);
        },
        "14", "15");
}

void CSprite::DrawPos(uint32_t colour, float imageIndex, float x1, float y1, float x2, float y2, float x3, float y3,
                      float x4, float y4, float alpha) {
    if (NothingToDraw(this, imageIndex) || RefusedNineSlice(this)) return;
    if (pageEntries == nullptr) return;
    if (!GR_Texture_DrawPosTPE(FrameRegion(this, FrameOf(imageIndex, frameCount)), colour, x1, y1, x2, y2, x3, y3, x4,
                               y4, alpha))
        LogFailure(this, "5");
}

void CSprite::DrawTiled(bool tileX, bool tileY, uint32_t colour, float imageIndex, float x, float y, float xScale,
                        float yScale, float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) {
    if (NothingToDraw(this, imageIndex) || RefusedNineSlice(this)) return;
    if (kind == SPRITE_VECTOR) {
        DrawVectorTiled(static_cast<int>(imageIndex), tileX, tileY, colour, x, y, xScale, yScale, areaLeft, areaTop,
                        areaWidth, areaHeight, alpha);
        return;
    }
    const int frame = FrameOf(imageIndex, frameCount);
    DrawThrough(
        this,
        [&] {
            return GR_Texture_DrawTiledTPE(FrameRegion(this, frame), tileX, tileY, colour, xOrigin, yOrigin, x, y,
                                           xScale, yScale, areaWidth, areaHeight, alpha);
        },
        [&] {
            return GR_Texture_DrawTiled(-1, tileX, tileY, colour, xOrigin, yOrigin, x, y, xScale, yScale, areaLeft,
                                        areaTop, areaWidth, areaHeight, alpha);
        },
        "16", "17");
}

namespace {

// Start and count of the copies on one axis of a tiled vector sprite.
void VectorAxis(bool tiled, float coordinate, float areaStart, float areaSize, float size, float scaledOrigin,
                float* start, int* count) {
    if (!tiled) {
        *start = coordinate;
        *count = 1;
        return;
    }
    double d = static_cast<double>(coordinate) - areaStart - scaledOrigin;
    if (d < 0 || d >= size) d = std::fmod(std::fmod(d, size) + size, size);
    double first = areaStart + scaledOrigin + d;
    if (d > 0) first -= size;
    *start = static_cast<float>(first);
    *count = static_cast<int>(std::ceil(areaSize / size)) + 1;
}

}  // namespace

void CSprite::DrawVectorTiled(int frame, bool tileX, bool tileY, uint32_t colour, float x, float y, float xScale,
                              float yScale, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                              float alpha) {
    if (xScale == 0 || yScale == 0) return;
    const float tw = std::fabs(xScale) * width, th = std::fabs(yScale) * height;
    if (tw <= 0 || th <= 0) return;
    float ox = xOrigin * xScale, oy = yOrigin * yScale;
    if (ox < 0) ox += tw;
    if (oy < 0) oy += th;
    float startX, startY;
    int columns, rows;
    VectorAxis(tileX, x, areaLeft, areaWidth, tw, ox, &startX, &columns);
    VectorAxis(tileY, y, areaTop, areaHeight, th, oy, &startY, &rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            DrawVector(frame, colour, xOrigin, yOrigin, startX + column * tw, startY + row * th, xScale, yScale, 0,
                       alpha);
        }
    }
}
