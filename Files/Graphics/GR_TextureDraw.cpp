// Textured quads: a texture (by id) or a texture-page region (by TPE) turned
// into one quad of the vertex batch, written in place as six vertices of the
// 24-byte layout (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-right,
// 4 bottom-left, 5 top-left). Texture-id operations draw only resident
// pages; TPE operations draw a substitute while the page loads.
#include <cmath>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Sprite/TexturePageEntry.h"

namespace {

// In radians, about 0.057 degrees. A rotation smaller than this is skipped altogether.
constexpr float kAngleThreshold = 0.001f;
// The DrawGeneral pair uses a threshold ten times finer, so it still turns a quad by angles the
// other operations treat as zero.
constexpr float kGeneralAngleThreshold = 0.0001f;

// Four corners around a pivot, in the order top-left, top-right,
// bottom-right, bottom-left.
struct Corners {
    float x[4];
    float y[4];
};

// The rectangle (left, top)-(right, bottom) given as offsets from (px, py),
// rotated about the pivot unless the angle is below the threshold.
Corners Place(float px, float py, float left, float top, float right, float bottom, float angle, float threshold) {
    const float dx[4] = {left, right, right, left};
    const float dy[4] = {top, top, bottom, bottom};
    Corners c;
    // Without rotation the corners are plain sums, so a quad on whole positions stays exactly on
    // them.
    if (std::fabs(angle) < threshold) {
        for (int k = 0; k < 4; ++k) c.x[k] = px + dx[k], c.y[k] = py + dy[k];
        return c;
    }
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (int k = 0; k < 4; ++k) {
        // With y growing downward, a positive angle turns the quad counterclockwise on screen. At
        // a quarter turn the offset (10, 0) becomes (0, -10), straight up from the pivot.
        c.x[k] = px + dx[k] * cs + dy[k] * sn;
        c.y[k] = py - dx[k] * sn + dy[k] * cs;
    }
    return c;
}

// Writes the quad as two triangles into the batch; false when the batch has
// no room.
bool EmitQuad(GraphicsTexture* texture, const Corners& c, float u0, float v0, float u1, float v1,
              const uint32_t* colours) {
    // The vertices are written straight into the batch's memory, so all six reserved slots must be
    // filled before returning.
    auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLES, texture, sizeof(SplashVertex), 6));
    if (v == nullptr) return false;
    const float z = GR_Depth;
    v[0] = {u0, v0, colours[0], c.x[0], c.y[0], z};
    v[1] = {u1, v0, colours[1], c.x[1], c.y[1], z};
    v[2] = {u1, v1, colours[2], c.x[2], c.y[2], z};
    // The triangles share the diagonal from top-left to bottom-right, so its two ends are copied.
    // The fourth corner therefore goes to v[4], and v[5] repeats v[0].
    v[3] = v[2];
    v[4] = {u0, v1, colours[3], c.x[3], c.y[3], z};
    v[5] = v[0];
    return true;
}

uint8_t ClampByte(long value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// alpha x 255 truncated (a value beyond the integer range counts as negative).
uint8_t TruncatedAlpha(float alpha) {
    const double scaled = static_cast<double>(alpha) * 255.0;
    // Written as a negated range test so that NaN, which fails every comparison, also ends as 0.
    // The test must precede the conversion, which is undefined for a value out of range. Alpha 2
    // gives 510 and clamps to 255, but 1e10 is out of range and gives 0.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    return ClampByte(static_cast<long>(scaled));
}

// Differs from TruncatedAlpha only in rounding to the nearest integer: 0.5 scales to 127.5 and
// gives 128 here, 127 there.
uint8_t RoundedAlpha(float alpha) {
    const double scaled = static_cast<double>(alpha) * 255.0;
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    return ClampByte(std::lrint(scaled));
}

// Four given colours with one alpha byte, and corner ids when they are on.
void CornerColours(uint32_t* out, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint8_t alpha) {
    const uint32_t in[4] = {c1, c2, c3, c4};
    // Bit 0 lies in the red byte and bit 16 in the blue byte, so the two bits number the corners 0
    // to 3.
    static constexpr uint32_t kIds[4] = {0, 1, 0x10000, 0x10001};
    for (int k = 0; k < 4; ++k) {
        out[k] = (in[k] & 0xFFFFFFu) | static_cast<uint32_t>(alpha) << 24;
        // Both id bits are cleared before the corner's own are set, otherwise an odd red or blue
        // would corrupt the id. Opaque white at corner 1 goes from 0xFFFFFFFF to 0xFFFEFFFF.
        if (CornerIdFlag) out[k] = (out[k] & ~0x10001u) | kIds[k];
    }
}

// The resident entry of a texture id (its load is started when it is not).
TexturePage* ResidentPage(int id) {
    if (!GR_Texture_EnsureLoaded(id, false, false, false, true)) return nullptr;
    TexturePage* e = GR_Texture_GetEntry(id);
    // An entry can exist without a back-end texture, so callers may use e->texture untested only
    // because of this check.
    return e != nullptr && e->texture != nullptr ? e : nullptr;
}

// The page of a TPE, with a substitute texture while it loads.
TexturePage* RegionPage(const TPE* tpe) {
    // A non-null answer also proves that tpe is not null, which is why the TPE operations read it
    // only after testing the page.
    if (tpe == nullptr) return nullptr;
    TexturePage* e = GR_Texture_Get(tpe->textureId, false, false, false, true);
    return e != nullptr && e->texture != nullptr ? e : nullptr;
}

struct UV {
    float u0, v0, u1, v1;
};

// The texture can be larger than the image it holds, so the right and bottom edges need not be 1:
// an image 100 wide in a texture 128 wide ends at u = 0.78125.
UV WholeImage(const TexturePage* e) {
    return {0, 0, e->imageWidth * e->invTextureWidth, e->imageHeight * e->invTextureHeight};
}

// Uses the region's size on the page (width, height). The quad's size comes from cropWidth and
// cropHeight instead, so a region stored at another size is stretched to fit.
UV Region(const TexturePage* e, const TPE* tpe) {
    return {tpe->x * e->invTextureWidth, tpe->y * e->invTextureHeight, (tpe->x + tpe->width) * e->invTextureWidth,
            (tpe->y + tpe->height) * e->invTextureHeight};
}

// Writes the 1 into the TPE itself, so it lasts beyond this draw. This is why the operations that
// call it take a TPE that is not const.
void FixEmptyCrop(TPE* tpe) {
    if (tpe->cropWidth == 0) tpe->cropWidth = 1;
    if (tpe->cropHeight == 0) tpe->cropHeight = 1;
}

// Steps 1 and 2 of clipping a part of a trimmed frame: a part starting in
// the trimmed-away margin loses that margin and moves along the rotation.
void ClipPartStart(const TPE* tpe, float& left, float& top, float& width, float& height, float& x, float& y,
                   float xScale, float yScale, float angle) {
    // The part is given in coordinates of the untrimmed frame and leaves in those of the trimmed
    // image. With xOffset 8, a part at left 3 and width 20 loses 5: left becomes 0, width 15, and
    // the position moves on by 5 scaled units. A part at left 12 simply becomes left 4. The width
    // can fall to zero or below when the part lies wholly in the margin.
    if (left < tpe->xOffset) {
        const float d = tpe->xOffset - left;
        width -= d;
        left = 0;
        x += std::cos(angle) * d * xScale;
        y -= std::sin(angle) * d * yScale;
    } else {
        left -= tpe->xOffset;
    }
    if (top < tpe->yOffset) {
        const float d = tpe->yOffset - top;
        height -= d;
        top = 0;
        x += std::sin(angle) * d * xScale;
        y += std::cos(angle) * d * yScale;
    } else {
        top -= tpe->yOffset;
    }
}

// Start of a tiled axis: the position reduced into (-size, 0] and advanced
// until its tile reaches the view.
long TileStart(long start, long size, float viewStart) {
    // The remainder keeps the sign of start, hence the correction below: with size 32, 70 becomes
    // 6 and then -26, while -70 becomes -6 and stays. The size must not be zero.
    start %= size;
    if (start > 0) start -= size;
    // Whole tiles are skipped at once, so that a view far from the origin
    // does not cost a step per tile.
    const double behind = static_cast<double>(viewStart) - static_cast<double>(start + size);
    // With size 32, start -26 and the view at 1000, the tile ends 994 behind; 31 whole tiles bring
    // start to 966. The loop then takes the last step to 998, whose tile ends at 1030.
    if (behind > 0) start += static_cast<long>(std::floor(behind / static_cast<double>(size))) * size;
    while (viewStart > static_cast<float>(start + size)) start += size;
    return start;
}

}  // namespace

// Takes the texture and corners as given, with no table lookup or load. It passes on EmitQuad's
// answer, whereas the operations below that call EmitQuad answer true even when the batch had no
// room.
bool GR_Texture_DrawQuad(GraphicsTexture* texture, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x1,
                         float y1, float x2, float y2, float x3, float y3, float x4, float y4, float uLeft, float vTop,
                         float uRight, float vBottom) {
    const Corners c = {{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    const uint32_t colours[4] = {c1, c2, c3, c4};
    return EmitQuad(texture, c, uLeft, vTop, uRight, vBottom, colours);
}

bool GR_Texture_DrawSimple(int id, float x, float y) {
    TexturePage* e = ResidentPage(id);
    if (e == nullptr) return false;
    const UV uv = WholeImage(e);
    const Corners c = Place(x, y, 0, 0, e->imageWidth, e->imageHeight, 0, kAngleThreshold);
    // The colour array is valid only until the next GR_MakeQuadColours call, so it is handed
    // directly to EmitQuad, which copies the words into the vertices.
    EmitQuad(e->texture, c, uv.u0, uv.v0, uv.u1, uv.v1, GR_MakeQuadColours(0xFFFFFFFFu, GR_GetDrawAlpha()));
    return true;
}

bool GR_Texture_DrawSimpleTPE(TPE* tpe, float x, float y) {
    TexturePage* e = RegionPage(tpe);
    if (e == nullptr) return false;
    FixEmptyCrop(tpe);
    const UV uv = Region(e, tpe);
    // The offsets put the trimmed image back where it sat in the full frame: with xOffset 4,
    // drawing at x 100 puts its left edge at 104.
    const float left = x + tpe->xOffset, top = y + tpe->yOffset;
    const Corners c = Place(left, top, 0, 0, tpe->cropWidth, tpe->cropHeight, 0, kAngleThreshold);
    EmitQuad(e->texture, c, uv.u0, uv.v0, uv.u1, uv.v1, GR_MakeQuadColours(0xFFFFFFFFu, GR_GetDrawAlpha()));
    return true;
}

bool GR_Texture_DrawStretched(int id, uint32_t colour, float x, float y, float width, float height, float alpha) {
    TexturePage* e = ResidentPage(id);
    if (e == nullptr) return false;
    // One word serves all four corners, so corner ids are not mixed in here.
    const uint32_t word = (colour & 0xFFFFFFu) | static_cast<uint32_t>(TruncatedAlpha(alpha)) << 24;
    const uint32_t colours[4] = {word, word, word, word};
    const UV uv = WholeImage(e);
    EmitQuad(e->texture, Place(x, y, 0, 0, width, height, 0, kAngleThreshold), uv.u0, uv.v0, uv.u1, uv.v1, colours);
    return true;
}

bool GR_Texture_DrawPosTPE(const TPE* tpe, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, float alpha) {
    TexturePage* e = RegionPage(tpe);
    if (e == nullptr) return false;
    // The region is stretched over the four given corners; the trim offsets and crop size play no
    // part.
    const UV uv = Region(e, tpe);
    const Corners c = {{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    EmitQuad(e->texture, c, uv.u0, uv.v0, uv.u1, uv.v1, GR_MakeQuadColours(colour, alpha));
    return true;
}

bool GR_Texture_Draw(int id, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                     float yScale, float angle, float alpha) {
    TexturePage* e = ResidentPage(id);
    if (e == nullptr) return false;
    // An entry without a size is given 8 x 8 in the table itself, so later draws see it too. The
    // inverse of 1/8 makes the texture coordinates run from 0 to 1, and the quad gets an area.
    if (e->imageWidth == 0 || e->imageHeight == 0) {
        e->imageWidth = e->imageHeight = 8;
        e->textureWidth = e->textureHeight = 8;
        e->invTextureWidth = e->invTextureHeight = 0.125f;
    }
    // The scaled origin is the distance from the pivot (x, y) back to the top-left corner. With
    // origin 16, scale 2 and width 64 the quad runs from -32 to 96 around x.
    const float b = xOrigin * xScale, c = yOrigin * yScale;
    const float right = e->imageWidth * xScale - b, bottom = e->imageHeight * yScale - c;
    const UV uv = WholeImage(e);
    EmitQuad(e->texture, Place(x, y, -b, -c, right, bottom, angle, kAngleThreshold), uv.u0, uv.v0, uv.u1, uv.v1,
             GR_MakeQuadColours(colour, alpha));
    return true;
}

bool GR_Texture_DrawTPE(TPE* tpe, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                        float yScale, float angle, float alpha) {
    TexturePage* e = RegionPage(tpe);
    if (e == nullptr) return false;
    FixEmptyCrop(tpe);
    // The origin counts from the untrimmed frame, so the trim offset is taken off before scaling.
    // Origin 16, xOffset 4 and scale 2 put the left edge 24 before the pivot.
    const float b = (xOrigin - tpe->xOffset) * xScale, c = (yOrigin - tpe->yOffset) * yScale;
    const float right = tpe->cropWidth * xScale - b, bottom = tpe->cropHeight * yScale - c;
    const UV uv = Region(e, tpe);
    EmitQuad(e->texture, Place(x, y, -b, -c, right, bottom, angle, kAngleThreshold), uv.u0, uv.v0, uv.u1, uv.v1,
             GR_MakeQuadColours(colour, alpha));
    return true;
}

bool GR_Texture_DrawPart(int id, uint32_t colour, float left, float top, float width, float height, float x, float y,
                         float xScale, float yScale, float angle, float alpha) {
    TexturePage* e = ResidentPage(id);
    if (e == nullptr) return false;
    // The part's own top-left corner is both position and pivot; left and top only choose the
    // texels. Nothing limits the part to the image.
    const Corners c = Place(x, y, 0, 0, width * xScale, height * yScale, angle, kAngleThreshold);
    EmitQuad(e->texture, c, left * e->invTextureWidth, top * e->invTextureHeight, (left + width) * e->invTextureWidth,
             (top + height) * e->invTextureHeight, GR_MakeQuadColours(colour, alpha));
    return true;
}

bool GR_Texture_DrawPartTPE(const TPE* tpe, uint32_t colour, float left, float top, float width, float height,
                            float x, float y, float xScale, float yScale, float angle, float alpha) {
    TexturePage* e = RegionPage(tpe);
    if (e == nullptr) return false;
    // Must come first: the limits below compare left and top with the crop size, which holds only
    // once they count from the trimmed image.
    ClipPartStart(tpe, left, top, width, height, x, y, xScale, yScale, angle);
    // Cuts off what reaches past the trimmed image: with cropWidth 50, left 40 and width 20, only
    // 10 remain.
    const float w = width + left > tpe->cropWidth ? tpe->cropWidth - left : width;
    const float h = height + top > tpe->cropHeight ? tpe->cropHeight - top : height;
    // A part with nothing visible is not a failure, so the answer is still true.
    if (w <= 0 || h <= 0) return true;
    // Page pixels per unit of the trimmed image. A frame 64 wide stored 32 wide gives 0.5, so left
    // 10 is read 5 pixels into the region. An empty crop gets 1 to avoid dividing by zero.
    const float rx = tpe->cropWidth != 0 ? static_cast<float>(tpe->width) / tpe->cropWidth : 1.0f;
    const float ry = tpe->cropHeight != 0 ? static_cast<float>(tpe->height) / tpe->cropHeight : 1.0f;
    const float u0 = (tpe->x + left * rx) * e->invTextureWidth, u1 = u0 + w * rx * e->invTextureWidth;
    const float v0 = (tpe->y + top * ry) * e->invTextureHeight, v1 = v0 + h * ry * e->invTextureHeight;
    const Corners c = Place(x, y, 0, 0, w * xScale, h * yScale, angle, kAngleThreshold);
    EmitQuad(e->texture, c, u0, v0, u1, v1, GR_MakeQuadColours(colour, alpha));
    return true;
}

bool GR_Texture_DrawGeneral(int id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            float alpha) {
    TexturePage* e = ResidentPage(id);
    if (e == nullptr) return false;
    uint32_t colours[4];
    CornerColours(colours, c1, c2, c3, c4, TruncatedAlpha(alpha));
    const Corners c = Place(x, y, 0, 0, width * xScale, height * yScale, angle, kGeneralAngleThreshold);
    EmitQuad(e->texture, c, left * e->invTextureWidth, top * e->invTextureHeight, (left + width) * e->invTextureWidth,
             (top + height) * e->invTextureHeight, colours);
    return true;
}

bool GR_Texture_DrawGeneralTPE(const TPE* tpe, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left,
                               float top, float width, float height, float x, float y, float xScale, float yScale,
                               float angle, float alpha) {
    TexturePage* e = RegionPage(tpe);
    if (e == nullptr) return false;
    uint32_t colours[4];
    // Rounded, where the texture-id version truncates, so the same alpha can differ by one step
    // between the two.
    CornerColours(colours, c1, c2, c3, c4, RoundedAlpha(alpha));
    ClipPartStart(tpe, left, top, width, height, x, y, xScale, yScale, angle);
    const float w = width < tpe->cropWidth ? width : tpe->cropWidth;
    const float h = height < tpe->cropHeight ? height : tpe->cropHeight;
    const Corners c = Place(x, y, 0, 0, w * xScale, h * yScale, angle, kGeneralAngleThreshold);
    EmitQuad(e->texture, c, (left + tpe->x) * e->invTextureWidth, (top + tpe->y) * e->invTextureHeight,
             (w + left + tpe->x) * e->invTextureWidth, (h + top + tpe->y) * e->invTextureHeight, colours);
    return true;
}

bool GR_Texture_DrawTiled(int id, bool tileX, bool tileY, uint32_t colour, float xOrigin, float yOrigin, float x,
                          float y, float xScale, float yScale, float viewLeft, float viewTop, float viewWidth,
                          float viewHeight, float alpha) {
    TexturePage* e = ResidentPage(id);
    if (e == nullptr) return false;
    // Tiles advance by whole units, but each quad keeps its fractional size: 10 pixels at scale
    // 1.25 step by 12 and are drawn 12.5 wide.
    const long tw = static_cast<long>(e->imageWidth * xScale), th = static_cast<long>(e->imageHeight * yScale);
    // A step of zero would divide by zero in TileStart and never end the loops, so scales that
    // give no positive step draw nothing.
    if (tw <= 0 || th <= 0) return false;
    uint32_t colours[4];
    CornerColours(colours, colour, colour, colour, colour, RoundedAlpha(alpha));
    const UV uv = WholeImage(e);
    const float ox = xOrigin * xScale, oy = yOrigin * yScale;
    const float w = e->imageWidth * xScale, h = e->imageHeight * yScale;
    long cx = std::lrint(x);
    if (tileX) cx = TileStart(cx, tw, viewLeft);
    // Goes column by column until the view's right edge. On an axis that is not tiled, the break
    // at the end of the body leaves a single pass.
    while (viewLeft + viewWidth > static_cast<float>(cx)) {
        // The row position starts afresh for each column, since the inner loop has moved it past
        // the view.
        long ry = std::lrint(y);
        if (tileY) ry = TileStart(ry, th, viewTop);
        while (viewTop + viewHeight > static_cast<float>(ry)) {
            // Each tile is its own four-vertex fan, with the corners in order around the edge.
            auto* v = static_cast<SplashVertex*>(Graphics::AllocVerts(PRIM_TRIANGLE_FAN, e->texture, sizeof(SplashVertex), 4));
            if (v == nullptr) return true;
            const float left = cx - ox, top = ry - oy, right = cx + w - ox, bottom = ry + h - oy;
            const float z = GR_Depth;
            v[0] = {uv.u0, uv.v0, colours[0], left, top, z};
            v[1] = {uv.u1, uv.v0, colours[1], right, top, z};
            v[2] = {uv.u1, uv.v1, colours[2], right, bottom, z};
            v[3] = {uv.u0, uv.v1, colours[3], left, bottom, z};
            if (!tileY) break;
            ry += th;
        }
        if (!tileX) break;
        cx += tw;
    }
    return true;
}

bool GR_Texture_DrawTiledTPE(const TPE* tpe, bool tileX, bool tileY, uint32_t colour, float xOrigin, float yOrigin,
                             float x, float y, float xScale, float yScale, float, float, float alpha) {
    // Cell sizes are divisors further down, so scales near zero are refused before anything else.
    if (std::fabs(xScale) < 0.0001f || std::fabs(yScale) < 0.0001f) return false;
    // The number of cells is worked out from an upright visible rectangle, which does not describe
    // a rotated or 3D view; such a view gets a single image.
    if (!Camera_ActiveIsAxisAligned2D()) tileX = tileY = false;
    if (!tileX && !tileY) {
        return GR_Texture_DrawTPE(const_cast<TPE*>(tpe), colour, xOrigin, yOrigin, x, y, xScale, yScale, 0, alpha);
    }
    TexturePage* e = RegionPage(tpe);
    if (e == nullptr) return false;
    // Cells have the size of the untrimmed frame, so trimmed margins remain as gaps. Absolute
    // scales keep the grid running right and down when the image is mirrored.
    const float cw = tpe->untrimmedWidth * std::fabs(xScale), ch = tpe->untrimmedHeight * std::fabs(yScale);
    if (cw <= 0 || ch <= 0) return true;
    const GRDisplay& view = g_GRDisplay;
    float coveredW = cw, coveredH = ch;
    if (tileX) {
        // Moves x by whole cells to a start left of the visible area. With cw 32, visibleLeft 100
        // and x 10, fmod gives -26 and x becomes 42. The start can lie almost two cells outside,
        // which the extra 2 in coveredW makes up for.
        x = std::fmod(x - view.visibleLeft, cw) + view.visibleLeft - cw;
        coveredW = ((cw - 1 + view.visibleRight - view.visibleLeft) / cw + 2) * cw;
    }
    if (tileY) {
        y = std::fmod(y - view.visibleTop, ch) + view.visibleTop - ch;
        coveredH = ((ch - 1 + view.visibleBottom - view.visibleTop) / ch + 2) * ch;
    }
    // Truncation leaves whole cells: a view 640 wide with cells of 32 gives 22.97 and so 22
    // columns. An axis that is not tiled gives exactly 1.
    const long columns = static_cast<long>(coveredW / cw), rows = static_cast<long>(coveredH / ch);
    if (columns <= 0 || rows <= 0) return true;
    const uint32_t* colours = GR_MakeQuadColours(colour, alpha);
    const UV uv = Region(e, tpe);
    const float qw = tpe->cropWidth * xScale, qh = tpe->cropHeight * yScale;
    const float dx = tpe->xOffset * std::fabs(xScale), dy = tpe->yOffset * std::fabs(yScale);
    const float z = GR_Depth;
    // Rounded down to whole quads, 16380 of 16384 vertices, so that no quad is split between two
    // allocations.
    const long perBatch = (Graphics::MaxBatchVertices() / 6) * 6;
    long remaining = columns * rows * 6, cell = 0;
    while (remaining > 0) {
        const long count = remaining < perBatch ? remaining : perBatch;
        auto* v = static_cast<SplashVertex*>(
            Graphics::AllocVerts(PRIM_TRIANGLES, e->texture, sizeof(SplashVertex), static_cast<int>(count)));
        if (v == nullptr) return true;
        for (long q = 0; q < count / 6; ++q, ++cell) {
            // The cell number runs on across batches and gives the column by remainder and the row
            // by quotient: with 22 columns, cell 25 is column 3 of row 1.
            const float left = x + static_cast<float>(cell % columns) * cw + dx;
            const float top = y + static_cast<float>(cell / columns) * ch + dy;
            const float right = left + qw, bottom = top + qh;
            v[0] = {uv.u0, uv.v0, colours[0], left, top, z};
            v[1] = {uv.u1, uv.v0, colours[1], right, top, z};
            v[2] = {uv.u1, uv.v1, colours[2], right, bottom, z};
            // Unlike EmitQuad, the second triangle here starts at the top-left corner and the
            // bottom-left one comes last.
            v[3] = v[0];
            v[4] = v[2];
            v[5] = {uv.u0, uv.v1, colours[3], left, bottom, z};
            v += 6;
        }
        remaining -= count;
    }
    return true;
}
