#pragma once
// The glyph cache of a FreeType font: one square RGBA texture cut into equal
// cells (the largest glyph seen so far plus a transparent margin), reused in
// least-recently-used order. Cells form a doubly linked list: the head was
// assigned last, the tail is reused next, so eviction is O(1).
//
// Invariant: a glyph is in the cache exactly when its x and y are not -1;
// they are then the position of the cell holding it.
#include <cstdint>

struct FontGlyph;
struct FT_FaceRec_;
struct GraphicsTexture;

struct GlyphCacheCell {
    GlyphCacheCell* next = nullptr;
    GlyphCacheCell* prev = nullptr;
    FontGlyph* glyph = nullptr;
    int32_t x = 0, y = 0;  // top-left of the glyph area, inside the margin
    int32_t lastUsed = -1;  // frame number
};

class GlyphCache {
public:
    GlyphCache() = default;
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // Creates the cache texture (s x s, white at alpha 0); false when no
    // texture could be made (the error is reported).
    bool Init(int width, int height, FT_FaceRec_* face, int spread);
    // Rasterises the glyph into the least recently used cell; null without a
    // usable cache or cell.
    GlyphCacheCell* AddGlyph(FontGlyph* glyph, int32_t frame, bool antialiased);
    // Evicts every glyph and rebuilds the cells for the current cell size.
    void Reset();
    // Releases cells and the texture (the face belongs to the font).
    void Free();
    // The texture's pixels as RGBA words, textureWidth x textureHeight;
    // null without a texture.
    const uint32_t* Pixels() const;

    int32_t texture = -1;
    FT_FaceRec_* face = nullptr;
    int32_t cellCount = 0;
    int32_t cellWidth = -1, cellHeight = -1;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t marginX = 2, marginY = 2;
    bool sdf = false;
    int32_t spread = 0;
    GlyphCacheCell* head = nullptr;
    GlyphCacheCell* tail = nullptr;

private:
    void DeleteCells();
    void FillClear(int x, int y, int w, int h);
    GraphicsTexture* m_store = nullptr;  // the texture's pixel store, written directly
};

// The side of the cache texture: G halved while (s*s)/A > 4n, where A is the
// cell area and n the number of characters plus one.
int GlyphCache_ChooseSize(int pageSize, int cellArea, int characters);
