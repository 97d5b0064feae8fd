// Nine-slice drawing. With every region stretched the 16 grid points are
// placed and the nine cells go straight into the batch as 54 vertices; with
// any region tiled the cells' tiles are built once per draw size, sprite and
// frame into the object's cache, which each draw then moves into place.
#include <algorithm>
#include <cmath>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/Matrix44.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/NineSliceLayout.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr float kSliceRadiansPerDegree = 3.1415927f / 180.0f;
// A draw size that asks for more tiles than this is drawn with the tiles
// that fit: the cache never grows past 64 MB for one setting.
constexpr int32_t kMaxCachedVertices = 1 << 22;

// Where a frame's trimmed region lies on its page.
struct FrameSource {
    GraphicsTexture* texture;
    float ox, oy;  // trimmed region in the frame
    float cw, ch;
    float px, py;  // its position on the page
    float rx, ry;  // crop size / size on the page
    float invW, invH;

    float U(float s) const { return NineSlice_TexCoord(s, ox, px, rx, invW); }
    float V(float s) const { return NineSlice_TexCoord(s, oy, py, ry, invH); }
};

// Fills `out` from the frame's page entry. On false some of it may be unset, so callers must not
// read it.
bool FindSource(const CSprite* sprite, int frame, FrameSource* out) {
    const TPE* tpe = sprite->GetFrameTPE(frame);
    if (tpe == nullptr) return false;
    TexturePage* page = GR_Texture_Get(tpe->textureId, false, false, false, true);
    if (page == nullptr || page->texture == nullptr) return false;
    out->texture = page->texture;
    out->ox = tpe->xOffset, out->oy = tpe->yOffset;
    out->cw = tpe->cropWidth, out->ch = tpe->cropHeight;
    out->px = tpe->x, out->py = tpe->y;
    // NineSlice_TexCoord divides by these ratios, so a zero size on the page or a zero crop gives
    // 1 instead.
    out->rx = tpe->width != 0 ? out->cw / tpe->width : 1.0f;
    out->ry = tpe->height != 0 ? out->ch / tpe->height : 1.0f;
    if (out->rx == 0) out->rx = 1;
    if (out->ry == 0) out->ry = 1;
    out->invW = page->invTextureWidth, out->invH = page->invTextureHeight;
    return true;
}

// Puts alpha into the top byte, replacing whatever colour held there. The fraction is dropped, so
// 0.5 gives 127, and values outside 0..1 end at 0 or 255.
uint32_t VertexColour(uint32_t colour, float alpha) {
    const double scaled = std::trunc(static_cast<double>(alpha) * 255.0);
    const uint32_t a = scaled > 255 ? 255 : scaled > 0 ? static_cast<uint32_t>(scaled) : 0;
    return a << 24 | (colour & 0xFFFFFFu);
}

// Moves points relative to the origin to (x, y), rotated about it.
struct Placer {
    float x, y, originX, originY;
    bool rotated;
    float cosA, sinA;

    Placer(float x_, float y_, float originX_, float originY_, float angle)
        : x(x_), y(y_), originX(originX_), originY(originY_), rotated(angle != 0) {
        const float radians = angle * kSliceRadiansPerDegree;
        cosA = std::cos(radians), sinA = std::sin(radians);
    }
    // The origin is taken off first, so that the rotation turns about it. At 90 degrees an offset
    // of (10, 0) becomes (0, -10).
    void Place(float px, float py, float* outX, float* outY) const {
        const float qx = px - originX, qy = py - originY;
        if (!rotated) {
            *outX = qx + x, *outY = qy + y;
            return;
        }
        *outX = qx * cosA + qy * sinA + x;
        *outY = -qx * sinA + qy * cosA + y;
    }
};

// The corners of a quad in drawing order: (top-left, top-right,
// bottom-left) and (bottom-left, top-right, bottom-right); mirrored on one
// axis, (bottom-left, top-right, top-left) and (bottom-right, top-right,
// bottom-left), which keeps the winding. Corners: 0 TL, 1 TR, 2 BL, 3 BR.
constexpr int kCornerOrder[2][6] = {{0, 1, 2, 2, 1, 3}, {2, 1, 0, 3, 1, 2}};

// The source edges raised to the trimmed region's start and lowered to its
// end; the destination follows.
void TrimAxis(NineSliceAxis* axis, float offset, float crop, float frame) {
    // Edges 0, 8, 24, 32 with offset 4 and crop 26 become 4, 8, 24, 30; with a factor of 5.25 the
    // destination edges are then 4, 8, 92, 98.
    if (offset > 0) {
        axis->s[0] = offset;
        for (int i = 1; i < 4; ++i) axis->s[i] = std::max(axis->s[i], offset);
    }
    if (offset + crop < frame)
        for (float& s : axis->s) s = std::min(s, offset + crop);
    // Runs after both clamps, since it reads all four source edges; the factor stays the one the
    // layout chose.
    axis->Place();
}

// One tile of a cell along one axis: destination d0..d1 showing source
// s0..s1 (s1 < s0 for a mirrored tile).
struct Span {
    float d0, d1, s0, s1;
};

// A stretched cell: the source clipped to the trimmed region, the
// destination moved by the same fraction. False when nothing is left.
bool StretchedSpan(float src0, float src1, float dst0, float dst1, float trim0, float trim1, Span* out) {
    float s0 = src0, s1 = src1, d0 = dst0, d1 = dst1;
    // Needs src1 > src0, which RebuildCache checks before it calls. Source 8..24 on destination
    // 8..92 has scale 5.25, so a trim starting at 12 moves d0 to 8 + 4 x 5.25 = 29.
    const float scale = (dst1 - dst0) / (src1 - src0);
    if (s0 < trim0) d0 = dst0 + (trim0 - src0) * scale, s0 = trim0;
    if (s1 > trim1) d1 = dst0 + (trim1 - src0) * scale, s1 = trim1;
    // The cell lies wholly outside the trimmed region.
    if (s0 >= s1) return false;
    *out = {d0, d1, s0, s1};
    return true;
}

// Tile k of a tiled cell at natural size, trimmed and cut at the cell's end.
bool TileSpan(float src0, float src1, float dst0, float dst1, int64_t k, bool flipped, float trim0, float trim1,
              Span* out) {
    const float tile = src1 - src0;
    // The tile's trimmed-away pixels at either end. They still take up room in the tile's pitch
    // but get no quad.
    const float cutStart = std::max(0.0f, trim0 - src0);
    const float cutEnd = std::max(0.0f, src1 - trim1);
    if (cutStart + cutEnd >= tile) return false;
    const float base = dst0 + static_cast<float>(k) * tile;
    // A flipped tile shows its source end first, so the two cuts change sides. Source 8..24
    // trimmed at 10, tile 1 from destination 8: base 24, plain 26..40 showing 10..24, flipped
    // 24..38 showing 24..10.
    Span span = flipped ? Span{base + cutEnd, base + tile - cutStart, src1 - cutEnd, src0 + cutStart}
                        : Span{base + cutStart, base + tile - cutEnd, src0 + cutStart, src1 - cutEnd};
    if (span.d0 >= dst1) return false;
    // The last tile is cut at the cell's end and its source shortened in proportion: 26..40
    // showing 10..24, cut at 33, shows 10..17. The signed difference s1 - s0 makes this hold for
    // flipped tiles too.
    if (span.d1 > dst1) {
        span.s1 = span.s0 + (span.s1 - span.s0) * (dst1 - span.d0) / (span.d1 - span.d0);
        span.d1 = dst1;
    }
    *out = span;
    return true;
}

// How many tiles cover a cell along one axis in a mode.
int64_t TileCount(int32_t mode, float destination, float tile) {
    // The modes that do not fill the cell get one tile, which TileSpan still cuts at the cell's
    // end.
    if (mode != NINESLICE_REPEAT && mode != NINESLICE_MIRROR) return 1;
    // Rounded up so that a partial tile closes the cell: 84 / 16 = 5.25 gives 6 tiles. The caller
    // has made sure that tile is above 0.
    const double count = std::ceil(static_cast<double>(destination) / tile);
    // A cell squeezed to nothing gets no tiles. The upper bound is applied while the count is
    // still a double, so the conversion to an integer stays in range.
    return count > 0 ? static_cast<int64_t>(std::min(count, static_cast<double>(kMaxCachedVertices))) : 0;
}

}  // namespace

// Grows both arrays together when six more vertices do not fit. False when the limit is reached or
// an allocation fails; the quads already stored stay usable.
bool CNineSliceData::PushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                              bool swapWinding) {
    if (vertexCount + 6 > vertexCapacity) {
        if (vertexCount + 6 > kMaxCachedVertices) return false;
        // Capacities are powers of two, 8 for the first quad. The limit is a power of two as well,
        // so doubling never passes it: at most 32 MB for each of the two arrays.
        int32_t capacity = vertexCapacity > 0 ? vertexCapacity : 1;
        while (capacity < vertexCount + 6) capacity *= 2;
        const uint64_t bytes = sizeof(float) * 2 * static_cast<uint64_t>(capacity);
        auto* grownPositions = static_cast<float*>(MemoryManager::ReAlloc(positions, bytes, __FILE__, __LINE__));
        if (grownPositions == nullptr) return false;
        // Stored before the second array grows. If that fails, positions already names its new
        // block, while vertexCapacity keeps the old size, which both arrays still have.
        positions = grownPositions;
        auto* grownTexCoords = static_cast<float*>(MemoryManager::ReAlloc(texCoords, bytes, __FILE__, __LINE__));
        if (grownTexCoords == nullptr) return false;
        texCoords = grownTexCoords;
        vertexCapacity = capacity;
    }
    // Indexed by corner number: bit 0 picks the right side, bit 1 the bottom.
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int corner : kCornerOrder[swapWinding ? 1 : 0]) {
        positions[2 * vertexCount] = xs[corner];
        positions[2 * vertexCount + 1] = ys[corner];
        texCoords[2 * vertexCount] = us[corner];
        texCoords[2 * vertexCount + 1] = vs[corner];
        ++vertexCount;
    }
    return true;
}

namespace {

void DrawStretchedCells(const CNineSliceData& slice, const CSprite& sprite, const FrameSource& src, uint32_t colour,
                   const Placer& placer, float width, float height) {
    // The layout works on unsigned sizes; the signs are multiplied in only when points are placed,
    // so a negative width extends the cells to the left of the start.
    const float sx = width < 0 ? -1.0f : 1.0f, sy = height < 0 ? -1.0f : 1.0f;
    NineSliceAxis h = NineSlice_Layout(std::fabs(width), sprite.width, slice.left, slice.right);
    NineSliceAxis v = NineSlice_Layout(std::fabs(height), sprite.height, slice.top, slice.bottom);
    TrimAxis(&h, src.ox, src.cw, sprite.width);
    TrimAxis(&v, src.oy, src.ch, sprite.height);
    // Nine cells of two triangles make 54 vertices. Cells of no size are written too, as triangles
    // without area, so the count is fixed.
    auto* out = static_cast<SplashVertex*>(
        Graphics::AllocVerts(PRIM_TRIANGLES, src.texture, sizeof(SplashVertex), 54));
    if (out == nullptr) return;
    float gx[4][4], gy[4][4], us[4], vs[4];
    // Neighbouring cells share these grid points, so their common edges have exactly the same
    // coordinates, also when rotated.
    for (int i = 0; i < 4; ++i) {
        us[i] = src.U(h.s[i]);
        vs[i] = src.V(v.s[i]);
        for (int j = 0; j < 4; ++j) placer.Place(h.d[i] * sx, v.d[j] * sy, &gx[j][i], &gy[j][i]);
    }
    // Mirroring on one axis reverses the winding and needs the second order; mirroring on both
    // cancels out.
    const int* order = kCornerOrder[(width < 0) != (height < 0) ? 1 : 0];
    const float z = GR_Depth;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            for (int k = 0; k < 6; ++k) {
                // The low bit of the corner steps to the next column, the high bit to the next
                // row: corner 2, bottom-left, reads grid point (column, row + 1).
                const int i = column + (order[k] & 1), j = row + (order[k] >> 1);
                *out++ = {us[i], vs[j], colour, gx[j][i], gy[j][i], z};
            }
        }
    }
}

void RebuildCache(CNineSliceData& slice, const CSprite& sprite, const FrameSource& src, int frame, float width,
                  float height) {
    // The key is stored and dirty cleared before any quad is made, so a layout that PushQuad cuts
    // short counts as built and is not tried again on each draw.
    slice.cachedWidth = width, slice.cachedHeight = height;
    slice.cachedSprite = sprite.index, slice.cachedFrame = frame;
    // Only the count is reset; the arrays and their capacity are used again.
    slice.vertexCount = 0;
    slice.dirty = false;
    const float sx = width < 0 ? -1.0f : 1.0f, sy = height < 0 ? -1.0f : 1.0f;
    const NineSliceAxis h = NineSlice_Layout(std::fabs(width), sprite.width, slice.left, slice.right);
    const NineSliceAxis v = NineSlice_Layout(std::fabs(height), sprite.height, slice.top, slice.bottom);
    // The origin scales with the drawn size: origin 16 in a 32 wide sprite drawn 100 wide is 50,
    // or -50 when mirrored. It is kept apart from the positions, so draws with and without the
    // origin can share one cache.
    slice.cachedOriginX = std::fabs(width) / sprite.width * sprite.xOrigin * sx;
    slice.cachedOriginY = std::fabs(height) / sprite.height * sprite.yOrigin * sy;
    // The modes by grid row and column.
    const int32_t modes[3][3] = {{NINESLICE_STRETCH, slice.tileModes[NINESLICE_TOP], NINESLICE_STRETCH},
                                 {slice.tileModes[NINESLICE_LEFT], slice.tileModes[NINESLICE_CENTRE], slice.tileModes[NINESLICE_RIGHT]},
                                 {NINESLICE_STRETCH, slice.tileModes[NINESLICE_BOTTOM], NINESLICE_STRETCH}};
    const bool swap = (width < 0) != (height < 0);
    const float trimX0 = src.ox, trimX1 = src.ox + src.cw, trimY0 = src.oy, trimY1 = src.oy + src.ch;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int32_t mode = modes[r][c];
            const float sx0 = h.s[c], sx1 = h.s[c + 1], sy0 = v.s[r], sy1 = v.s[r + 1];
            // Leaves out hidden cells and those ending before the trimmed region. The tests for
            // empty source spans also guard the divisions in StretchedSpan and TileCount. Cells
            // beyond the region's end are dropped by the span functions.
            if (mode == NINESLICE_HIDE || src.oy > sy1 || src.ox > sx1 || sx0 >= sx1 || sy0 >= sy1) continue;
            const float dx0 = h.d[c], dx1 = h.d[c + 1], dy0 = v.d[r], dy1 = v.d[r + 1];
            Span across, down;
            if (mode == NINESLICE_STRETCH) {
                if (!StretchedSpan(sx0, sx1, dx0, dx1, trimX0, trimX1, &across) ||
                    !StretchedSpan(sy0, sy1, dy0, dy1, trimY0, trimY1, &down))
                    continue;
                slice.PushQuad(across.d0 * sx, down.d0 * sy, across.d1 * sx, down.d1 * sy, src.U(across.s0),
                         src.V(down.s0), src.U(across.s1), src.V(down.s1), swap);
                continue;
            }
            const bool mirror = mode == NINESLICE_MIRROR;
            const int64_t columns = TileCount(mode, dx1 - dx0, sx1 - sx0);
            const int64_t rows = TileCount(mode, dy1 - dy0, sy1 - sy0);
            for (int64_t j = 0; j < rows; ++j) {
                // Odd tiles are flipped in mirror mode, so each one meets its neighbour at the
                // same source edge. Rows and columns flip independently.
                if (!TileSpan(sy0, sy1, dy0, dy1, j, mirror && (j & 1), trimY0, trimY1, &down)) continue;
                for (int64_t i = 0; i < columns; ++i) {
                    if (!TileSpan(sx0, sx1, dx0, dx1, i, mirror && (i & 1), trimX0, trimX1, &across)) continue;
                    // A flipped tile reverses only its source span, never its destination, so the
                    // winding depends on the signs of the drawn size alone. When a quad is refused
                    // the whole build ends, and the tiles stored so far are what gets drawn.
                    if (!slice.PushQuad(across.d0 * sx, down.d0 * sy, across.d1 * sx, down.d1 * sy, src.U(across.s0),
                                  src.V(down.s0), src.U(across.s1), src.V(down.s1), swap))
                        return;
                }
            }
        }
    }
}

}  // namespace

void CNineSliceData::Draw(uint32_t colour, int frame, CSprite* sprite, bool ignoreOrigin, float x, float y,
                          float width, float height, float angle, float alpha) {
    // Has to come before the frame is wrapped, which divides by frameCount.
    if (sprite == nullptr || sprite->kind != SPRITE_BITMAP || sprite->frameCount <= 0) return;
    // Both sizes are divisors when the origin is scaled.
    if (sprite->width <= 0 || sprite->height <= 0) return;
    frame %= sprite->frameCount;
    // The remainder keeps the sign of frame: with 4 frames, -1 stays -1 and becomes 3 here.
    if (frame < 0) frame += sprite->frameCount;
    FrameSource src;
    if (!FindSource(sprite, frame, &src)) return;
    const uint32_t vertexColour = VertexColour(colour, alpha);
    const float sx = width < 0 ? -1.0f : 1.0f, sy = height < 0 ? -1.0f : 1.0f;
    // This path recomputes everything on each draw and neither reads nor changes the cache.
    if (AllStretched()) {
        float originX = 0, originY = 0;
        if (!ignoreOrigin) {
            originX = sprite->xOrigin * std::fabs(width) / sprite->width * sx;
            originY = sprite->yOrigin * std::fabs(height) / sprite->height * sy;
        }
        DrawStretchedCells(*this, *sprite, src, vertexColour, Placer(x, y, originX, originY, angle), width, height);
        return;
    }
    // Margins and tile modes are not part of the key, so whatever changes them must set dirty.
    // Position, angle, colour and alpha need no rebuild, as they are applied to the cached points
    // below.
    if (dirty || cachedWidth != width || cachedHeight != height || cachedFrame != frame ||
        cachedSprite != sprite->index) {
        RebuildCache(*this, *sprite, src, frame, width, height);
    }
    const Placer placer(x, y, ignoreOrigin ? 0 : cachedOriginX, ignoreOrigin ? 0 : cachedOriginY, angle);
    // Rounded down to a multiple of 3 so that no triangle is split between two allocations: a
    // limit of 1000 would give 999.
    constexpr int kChunk = Graphics::MaxBatchVertices() / 3 * 3;
    const float z = GR_Depth;
    for (int32_t first = 0; first < vertexCount; first += kChunk) {
        const int count = std::min(kChunk, vertexCount - first);
        auto* out = static_cast<SplashVertex*>(
            Graphics::AllocVerts(PRIM_TRIANGLES, src.texture, sizeof(SplashVertex), count));
        // Chunks written before this one are left as they are.
        if (out == nullptr) return;
        for (int k = first; k < first + count; ++k) {
            float px, py;
            placer.Place(positions[2 * k], positions[2 * k + 1], &px, &py);
            *out++ = {texCoords[2 * k], texCoords[2 * k + 1], vertexColour, px, py, z};
        }
    }
}

