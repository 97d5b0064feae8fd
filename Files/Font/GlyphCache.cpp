// The glyph cache: FreeType rasterises a glyph into the least recently used
// cell of the font's cache texture, whose pixel store is written directly
// and uploaded one cell at a time.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Font/FontQX.h"
#include "Files/Font/FontTexture.h"
#include "Files/Font/GlyphCache.h"
#include "Files/Graphics/Graphics.h"

// Renders glyphs through FreeType into cells of one texture and records each cell's position in
// the glyph. Init makes the texture but no cells; the first rendered glyph sets the cell size, and
// a larger one later enlarges it and rebuilds the whole grid. AddGlyph takes the tail cell, moves
// it to the head, evicts its old glyph, writes the pixels into the store and uploads that area.
GlyphCache::~GlyphCache() { Free(); }

void GlyphCache::Free() {
    DeleteCells();
    FontTexture_Free(texture);
    texture = -1;
    // The store belongs to the texture just freed. With it null, AddGlyph and Pixels answer null.
    m_store = nullptr;
    cellWidth = cellHeight = -1;
}

// Does not touch the glyphs' x and y, so Reset clears those first.
void GlyphCache::DeleteCells() {
    for (GlyphCacheCell* cell = head; cell != nullptr;) {
        GlyphCacheCell* next = cell->next;
        delete cell;
        cell = next;
    }
    head = tail = nullptr;
    cellCount = 0;
}

bool GlyphCache::Init(int width, int height, FT_FaceRec_* fontFace, int fontSpread) {
    face = fontFace;
    spread = fontSpread;
    texture = FontTexture_CreateTarget(width, height);
    FontTextureInfo info;
    // A failed creation gives an id that FontTexture_Get refuses, so both kinds of failure end
    // here.
    if (!FontTexture_Get(texture, &info) || Graphics::TexturePixels(info.texture) == nullptr) {
        ErrorHook_Report("Couldn't initialise glyph cache due to missing texture");
        FontTexture_Free(texture);
        texture = -1;
        return false;
    }
    m_store = info.texture;
    // The size comes from the texture itself, since FillClear and AddGlyph use textureWidth as the
    // row length.
    textureWidth = info.width;
    textureHeight = info.height;
    cellWidth = cellHeight = -1;
    FillClear(0, 0, textureWidth, textureHeight);
    return true;
}

const uint32_t* GlyphCache::Pixels() const {
    return m_store != nullptr ? reinterpret_cast<const uint32_t*>(Graphics::TexturePixels(m_store)) : nullptr;
}

// The rectangle must lie inside the texture. Clear texels are white rather than black so that
// filtering at glyph edges blends only alpha and leaves no dark fringe. Only the store changes;
// uploading is up to the caller.
void GlyphCache::FillClear(int x, int y, int w, int h) {
    auto* pixels = reinterpret_cast<uint32_t*>(Graphics::TexturePixels(m_store));
    for (int row = y; row < y + h; ++row)
        std::fill(pixels + static_cast<size_t>(row) * textureWidth + x, pixels + static_cast<size_t>(row) * textureWidth + x + w,
                  0x00FFFFFFu);
}

void GlyphCache::Reset() {
    // Quads already queued still sample the old positions, so they are drawn before the cells are
    // reused.
    Graphics::Flush();
    for (GlyphCacheCell* cell = head; cell != nullptr; cell = cell->next) {
        if (cell->glyph != nullptr) cell->glyph->x = cell->glyph->y = -1;
    }
    DeleteCells();
    if (cellWidth <= 0 || cellHeight <= 0) return;
    const int strideX = cellWidth + 2 * marginX, strideY = cellHeight + 2 * marginY;
    // A 256 x 256 texture with 20 x 28 cells and margins of 2 has strides of 24 and 32, giving 10
    // columns by 8 rows, or 80 cells. At least one cell is made even if it does not fit; AddGlyph
    // checks for that.
    const int count = std::max(1, (textureHeight / strideY) * (textureWidth / strideX));
    int x = marginX, y = marginY;
    for (int i = 0; i < count; ++i) {
        auto* cell = new GlyphCacheCell;
        cell->x = x;
        cell->y = y;
        cell->prev = tail;
        if (tail != nullptr) tail->next = cell;
        else head = cell;
        tail = cell;
        x += strideX;
        // In that example x runs from 2 to 218; the next value, 242, is past 234 and starts a new
        // row.
        if (x > textureWidth - marginX - cellWidth) {
            x = marginX;
            y += strideY;
        }
    }
    cellCount = count;
}

GlyphCacheCell* GlyphCache::AddGlyph(FontGlyph* glyph, int32_t frame, bool antialiased) {
    if (m_store == nullptr || face == nullptr) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    bool rendered = false;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->character), FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
        rendered = true;
        if (sdf) FT_Render_Glyph(slot, FT_RENDER_MODE_SDF);
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    int top = 0;
    if (rendered) {
        // FreeType metrics are in 1/64 pixel, and adding 63 before the shift rounds up: ascender
        // 1200 and bearing 900 give 363 >> 6 = 5 rows above the glyph. A glyph taller than the
        // ascender is clamped to 0.
        top = std::max<int>(0, static_cast<int>((face->size->metrics.ascender + 63 - slot->metrics.horiBearingY) >> 6));
        const int needed = top + static_cast<int>(bitmap.rows);
        // Each dimension only grows: a glyph needing 24 x 20 turns 20 x 28 cells into 24 x 28.
        // Reset replaces every cell, so this must come before the tail is picked.
        if (static_cast<int>(bitmap.width) > cellWidth || needed > cellHeight) {
            cellWidth = std::max(cellWidth, static_cast<int>(bitmap.width));
            cellHeight = std::max(cellHeight, needed);
            Reset();
        }
    }
    // Nothing has given the cells a size yet: the glyph stays uncached.
    if (tail == nullptr) return nullptr;

    GlyphCacheCell* cell = tail;
    // With a single cell, head and tail are the same and the list needs no relinking.
    if (cell != head) {
        tail = cell->prev;
        tail->next = nullptr;
        cell->prev = nullptr;
        cell->next = head;
        head->prev = cell;
        head = cell;
    }
    if (cell->glyph != nullptr) {
        // Quads of this frame may still sample the old glyph.
        if (cell->lastUsed == frame) Graphics::Flush();
        // Done before the new position is stored, because the cell may already hold this very
        // glyph.
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);

    const int left = cell->x - marginX, areaTop = cell->y - marginY;
    const int areaW = cellWidth + 2 * marginX, areaH = cellHeight + 2 * marginY;
    // True only when a single cell with its margins is larger than the texture. The cell is still
    // returned, so the glyph's x and y tell whether it was placed.
    if (left < 0 || areaTop < 0 || left + areaW > textureWidth || areaTop + areaH > textureHeight) {
        g_RunnerConsole->Output(
            "ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph bounds are %d,%d to %d,%d\n",
            textureWidth, textureHeight, left, areaTop, left + areaW, areaTop + areaH);
        glyph->x = glyph->y = -1;
        return cell;
    }
    // Clears the margin too, so nothing of the previous glyph can bleed in at the edges.
    FillClear(left, areaTop, areaW, areaH);
    // If FreeType failed, the cell stays transparent and the glyph keeps the metrics it had.
    if (rendered) {
        glyph->w = static_cast<int16_t>(bitmap.width);
        glyph->shift = static_cast<int16_t>((slot->metrics.horiAdvance + 63) >> 6);
        glyph->offset = static_cast<int16_t>((slot->metrics.horiBearingX + 63) >> 6);
        glyph->h = static_cast<int16_t>(top + static_cast<int>(bitmap.rows));
        const int rows = std::min(static_cast<int>(bitmap.rows), cellHeight - top);
        auto* pixels = reinterpret_cast<uint32_t*>(Graphics::TexturePixels(m_store));
        for (int r = 0; r < rows; ++r) {
            // Rows are pitch bytes apart, which can differ from the width because of padding or
            // packed pixels.
            const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            uint32_t* dst = pixels + static_cast<size_t>(cell->y + top + r) * textureWidth + cell->x;
            for (unsigned int c = 0; c < bitmap.width; ++c) {
                uint32_t alpha;
                switch (bitmap.pixel_mode) {
                    // Eight pixels per byte, leftmost in the high bit: column 10 is byte 1, mask
                    // 0x20.
                    case FT_PIXEL_MODE_MONO: alpha = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0; break;
                    case FT_PIXEL_MODE_GRAY:
                    case FT_PIXEL_MODE_LCD:
                    case FT_PIXEL_MODE_LCD_V: alpha = src[c]; break;
                    case FT_PIXEL_MODE_GRAY2: alpha = ((src[c >> 2] >> (6 - 2 * (c & 3))) & 3) * 63; break;
                    case FT_PIXEL_MODE_GRAY4: alpha = ((src[c >> 1] >> (4 - 4 * (c & 1))) & 15) * 7; break;
                    default: alpha = 0; break;
                }
                // Any other pixel mode leaves the cleared texels as they are.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ||
                    bitmap.pixel_mode == FT_PIXEL_MODE_LCD || bitmap.pixel_mode == FT_PIXEL_MODE_LCD_V ||
                    bitmap.pixel_mode == FT_PIXEL_MODE_GRAY2 || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY4)
                    dst[c] = 0x00FFFFFFu | alpha << 24;
            }
        }
    }
    Graphics::UpdateTextureRegion(m_store, left, areaTop, areaW, areaH);
    return cell;
}
