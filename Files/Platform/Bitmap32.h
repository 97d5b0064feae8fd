#pragma once
// The CPU-side image of a sprite or background frame: 32-bit pixels, row
// major, alpha in bits 24-31 and the colour in the three lower bytes as the
// source supplied it. A pixel is visible when its alpha is not zero.
//
// Made from platform bitmaps, cut from strips, resampled, measured for its
// visible bounds and turned back into a platform bitmap for saving. An
// invalid bitmap holds no image: edits leave it alone and its box is all zero.
#include <cstdint>
#include <vector>

class IBitmap;
class TBitmap;

struct Bitmap32Box {
    float left, top, right, bottom;
};

class CBitmap32 {
public:
    CBitmap32() = default;
    // width x height (sides below 1 become 1) of the script colour 0xBBGGRR,
    // opaque, its low and third bytes exchanged. Invalid when the size is
    // too large to hold.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    CBitmap32(const CBitmap32& other) = default;
    CBitmap32& operator=(const CBitmap32& other) = default;
    virtual ~CBitmap32() = default;

    // width x height of transparent black; invalid when it cannot be held.
    static CBitmap32 Blank(int32_t width, int32_t height);
    // A w x h copy of a strip's region; invalid unless the region lies inside
    // a valid strip.
    static CBitmap32 FromStripFrame(const CBitmap32& strip, int32_t x, int32_t y, int32_t w, int32_t h);
    // The w columns from x, all rows, of a strip of RGBA bytes (stripWidth x
    // stripHeight) put through the opaque conversion: the same pixels as
    // the conversion of the whole strip, with its background removal and
    // smoothing, cut with FromStripFrame, but made from the bytes directly,
    // without the whole strip as a bitmap in between. Invalid unless the
    // columns lie inside a strip whose size can be held.
    static CBitmap32 FromOpaqueStripColumns(const uint8_t* rgba, int32_t stripWidth, int32_t stripHeight, int32_t x,
                                            int32_t w, bool removeBackground, bool smooth);
    // Formats 6 and 7 made opaque (a fourth byte is ignored); then background
    // removal and, with it, smoothing.
    static CBitmap32 FromTBitmapOpaque(IBitmap* bitmap, bool removeBackground, bool smooth);
    // The opaque conversion; other formats go through a converting copy first.
    static CBitmap32 FromTBitmap(IBitmap* bitmap, bool removeBackground, bool smooth);
    // Format 7 with its alpha kept; then background removal and smoothing,
    // each when asked.
    static CBitmap32 FromTBitmapRemoveBack(TBitmap* bitmap, bool removeBackground, bool smooth);
    // keepAlpha: the alpha-keeping conversion without edits; else FromTBitmap.
    static CBitmap32 FromTBitmapEx(TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);

    bool IsValid() const { return valid_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    int32_t ByteSize() const { return static_cast<int32_t>(pixels_.size() * 4); }
    const uint32_t* Pixels() const { return pixels_.data(); }
    uint32_t* Pixels() { return pixels_.data(); }

    // The bottom-left pixel's colour becomes transparent wherever it occurs,
    // then BleedTransparent.
    void RemoveBackground();
    // Each fully transparent pixel takes the colour of its first visible
    // neighbour (left, right, up, down), staying transparent.
    void BleedTransparent();
    // Pixels around each fully transparent one lose 32 of alpha (when they
    // have that much), in one in-place pass.
    void SmoothEdges();
    // Over the common area: alpha = min(own alpha, grey level of other).
    void SetAlphaFrom(const CBitmap32* other);
    // Nearest-neighbour resampling; a size that cannot be held is refused.
    void Resize(int32_t width, int32_t height);
    // The visible pixels' columns and rows {left, top, right, bottom}.
    Bitmap32Box GetBBox() const;
    // A new format-7 platform bitmap of the pixels' bytes; null when invalid.
    TBitmap* ToTBitmap() const;

private:
    // Sizes and a zeroed buffer; false (invalid) when it cannot be held.
    bool Allocate(int32_t width, int32_t height);

    bool valid_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
};
