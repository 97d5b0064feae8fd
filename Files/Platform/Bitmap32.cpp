// 32-bit bitmaps: conversions from platform bitmaps, strip frames, the
// background and edge passes, resampling and the visible bounds.
#include "Files/Platform/Bitmap32.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "Files/Platform/ImageFormat.h"
#include "Files/Platform/TBitmap.h"

namespace {

constexpr uint32_t kBitmap32Colour = 0x00FFFFFFu;
constexpr uint32_t kBitmap32Opaque = 0xFF000000u;

uint32_t Alpha32(uint32_t pixel) { return pixel >> 24; }

// The product is taken in 64 bits, so two large sides cannot wrap around and slip under the limit.
bool Bitmap32SizeHoldable(int32_t width, int32_t height) {
    return width > 0 && height > 0 && int64_t{width} * height <= kImageMaxPixels;
}

}  // namespace

// Keeps the rule the other methods index by: a valid bitmap has positive sides and exactly width *
// height pixels, an invalid one has sides of 0 and no pixels. The old image is dropped even when
// the new size is refused.
bool CBitmap32::Allocate(int32_t width, int32_t height) {
    pixels_.clear();
    valid_ = Bitmap32SizeHoldable(width, height);
    if (!valid_) {
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    return true;
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
    if (!Allocate(std::max(width, 1), std::max(height, 1))) return;
    // The low and third bytes change places: 0x112233 becomes 0xFF332211.
    const uint32_t pixel = kBitmap32Opaque | (colour & 255u) << 16 | (colour & 65280u) | ((colour >> 16) & 255u);
    std::fill(pixels_.begin(), pixels_.end(), pixel);
}

CBitmap32 CBitmap32::Blank(int32_t width, int32_t height) {
    CBitmap32 b;
    b.Allocate(width, height);
    return b;
}

CBitmap32 CBitmap32::FromStripFrame(const CBitmap32& strip, int32_t x, int32_t y, int32_t w, int32_t h) {
    CBitmap32 frame;
    // The sums are 64-bit so that x + w cannot overflow. A width or height of 0 or less can pass
    // this test and is refused by Allocate instead.
    if (!strip.valid_ || x < 0 || y < 0 || int64_t{x} + w > strip.width_ || int64_t{y} + h > strip.height_)
        return frame;
    if (!frame.Allocate(w, h)) return frame;
    for (int32_t row = 0; row < h; ++row) {
        const uint32_t* from = strip.pixels_.data() + static_cast<size_t>(y + row) * strip.width_ + x;
        std::memcpy(frame.pixels_.data() + static_cast<size_t>(row) * w, from, static_cast<size_t>(w) * 4);
    }
    return frame;
}

namespace {

// The colour of a pixel of RGBA bytes, red in the low byte.
uint32_t RGBAColour(const uint8_t* pixel) { return pixel[0] | uint32_t{pixel[1]} << 8 | uint32_t{pixel[2]} << 16; }

// What RemoveBackground and BleedTransparent make of a keyed pixel at (x, y)
// of a whole strip: the colour of its first neighbour that is not keyed out
// (left, right, up, down), else the key, with alpha 0. Keyed pixels never
// serve as sources, so the strip's bytes answer without the pass.
uint32_t BledColour(const uint8_t* rgba, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t key) {
    // x and y are strip coordinates, so a pixel at the border of the cut columns can take its
    // colour from a column outside them, just as if the whole strip had been converted before
    // cutting.
    const uint8_t* at = rgba + (static_cast<size_t>(y) * width + x) * 4;
    const size_t row = static_cast<size_t>(width) * 4;
    uint32_t c;
    if (x > 0 && (c = RGBAColour(at - 4)) != key) return c;
    if (x < width - 1 && (c = RGBAColour(at + 4)) != key) return c;
    if (y > 0 && (c = RGBAColour(at - row)) != key) return c;
    if (y < height - 1 && (c = RGBAColour(at + row)) != key) return c;
    return key;
}

// SmoothEdges on an opaque pixel: 32 of alpha off for each keyed pixel of
// the 3 x 3 block around it, while 32 are left (at most seven times, so it
// never becomes transparent itself and the result is the same in any order).
uint32_t SmoothedAlpha(const uint8_t* rgba, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t key) {
    int keyed = 0;
    for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
            keyed += RGBAColour(rgba + (static_cast<size_t>(ny) * width + nx) * 4) == key;
    // Three keyed neighbours give 255 - 96 = 159; seven or more give 255 - 224 = 31, the point
    // where SmoothEdges also stops because less than 32 is left.
    return 255u - 32u * static_cast<uint32_t>(std::min(keyed, 7));
}

}  // namespace

CBitmap32 CBitmap32::FromOpaqueStripColumns(const uint8_t* rgba, int32_t stripWidth, int32_t stripHeight, int32_t x,
                                            int32_t w, bool removeBackground, bool smooth) {
    static_assert(std::endian::native == std::endian::little, "a pixel's bytes are read as one word, red lowest");
    CBitmap32 frame;
    if (rgba == nullptr || !Bitmap32SizeHoldable(stripWidth, stripHeight) || x < 0 || w < 1 ||
        int64_t{x} + w > stripWidth || !frame.Allocate(w, stripHeight))
        return CBitmap32();
    // The key comes from the bottom-left of the whole strip, not of the requested columns, so all
    // frames cut from one strip lose the same background colour.
    const uint32_t key = RGBAColour(rgba + static_cast<size_t>(stripHeight - 1) * stripWidth * 4);
    for (int32_t y = 0; y < stripHeight; ++y) {
        const uint8_t* src = rgba + (static_cast<size_t>(y) * stripWidth + x) * 4;
        uint32_t* dst = frame.pixels_.data() + static_cast<size_t>(y) * w;
        // Every pixel made opaque in one plain pass; only rows that hold the
        // key (or, when smoothing, may border it) are gone over again.
        bool keyed = false;
        for (int32_t i = 0; i < w; ++i) {
            uint32_t word;
            std::memcpy(&word, src + static_cast<size_t>(i) * 4, 4);
            const uint32_t colour = word & kBitmap32Colour;
            dst[i] = colour | kBitmap32Opaque;
            keyed |= colour == key;
        }
        // Smoothing has no effect without background removal. With it, a row free of the key still
        // needs the second pass, since the row above or below may hold keyed pixels.
        if (!removeBackground || (!keyed && !smooth)) continue;
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t colour = dst[i] & kBitmap32Colour;
            if (colour == key) {
                // The colour comes back with its top byte 0, which is what makes the background
                // transparent. Neighbours are read from the source bytes, not from dst, so pixels
                // already rewritten in this row do not influence later ones.
                dst[i] = BledColour(rgba, stripWidth, stripHeight, x + i, y, key);
            } else if (smooth) {
                dst[i] = colour | SmoothedAlpha(rgba, stripWidth, stripHeight, x + i, y, key) << 24;
            }
        }
    }
    return frame;
}

CBitmap32 CBitmap32::FromTBitmapOpaque(IBitmap* bitmap, bool removeBackground, bool smooth) {
    CBitmap32 out;
    if (bitmap == nullptr) return out;
    const int32_t format = bitmap->GetFormat();
    if (format != TBITMAP_24BPP && format != TBITMAP_32BPP) return out;
    const int32_t bytes = format == TBITMAP_24BPP ? 3 : 4;
    int32_t pitch = 0;
    const uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
    // A pitch shorter than one row, including a negative one, is refused because the loop below
    // would read outside the row. Every return after Lock has to pass through Unlock.
    if (base == nullptr || int64_t{pitch} < int64_t{width} * bytes || !out.Allocate(width, height)) {
        bitmap->Unlock();
        return CBitmap32();
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = base + static_cast<int64_t>(y) * pitch;
        uint32_t* dst = out.pixels_.data() + static_cast<size_t>(y) * width;
        // The colour is assembled byte by byte because a four-byte read of a 24-bit pixel would
        // take in part of the next one, or run past the end of the last row.
        for (int32_t x = 0; x < width; ++x, src += bytes)
            dst[x] = src[0] | uint32_t{src[1]} << 8 | uint32_t{src[2]} << 16 | kBitmap32Opaque;
    }
    bitmap->Unlock();
    // All pixels are opaque at this point, so SmoothEdges would find no transparent pixel to work
    // from unless the background was removed first.
    if (removeBackground) {
        out.RemoveBackground();
        if (smooth) out.SmoothEdges();
    }
    return out;
}

CBitmap32 CBitmap32::FromTBitmap(IBitmap* bitmap, bool removeBackground, bool smooth) {
    if (bitmap == nullptr) return CBitmap32();
    const int32_t format = bitmap->GetFormat();
    if (format == TBITMAP_24BPP || format == TBITMAP_32BPP)
        return FromTBitmapOpaque(bitmap, removeBackground, smooth);
    // The copy is expected in one of the two accepted formats; if it has another, the format test
    // in FromTBitmapOpaque yields an invalid bitmap.
    TBitmap copy;
    copy.CopyFrom(bitmap);
    return FromTBitmapOpaque(&copy, removeBackground, smooth);
}

CBitmap32 CBitmap32::FromTBitmapRemoveBack(TBitmap* bitmap, bool removeBackground, bool smooth) {
    CBitmap32 out;
    if (bitmap == nullptr || bitmap->GetFormat() != TBITMAP_32BPP) return out;
    int32_t pitch = 0;
    const uint8_t* base = bitmap->Lock(0, nullptr, &pitch);
    const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
    if (base == nullptr || int64_t{pitch} < int64_t{width} * 4 || !out.Allocate(width, height)) {
        bitmap->Unlock();
        return CBitmap32();
    }
    // Copied row by row because the pitch may be larger than width * 4, while pixels_ has no gaps
    // between rows.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(out.pixels_.data() + static_cast<size_t>(y) * width, base + static_cast<int64_t>(y) * pitch,
                    static_cast<size_t>(width) * 4);
    bitmap->Unlock();
    if (removeBackground) out.RemoveBackground();
    // Smoothing does not depend on background removal here, since the source's own alpha may
    // already contain transparent pixels.
    if (smooth) out.SmoothEdges();
    return out;
}

CBitmap32 CBitmap32::FromTBitmapEx(TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha) {
    // Both edit requests are dropped in this case, and a bitmap that is not 32-bit comes back
    // invalid instead of being converted.
    if (keepAlpha) return FromTBitmapRemoveBack(bitmap, false, false);
    return FromTBitmap(bitmap, removeBackground, smooth);
}

void CBitmap32::RemoveBackground() {
    if (!valid_ || pixels_.empty()) return;
    // Rows are stored top first, so the first pixel of the last row is the bottom-left one. Its
    // alpha is masked off, and the comparison below ignores alpha too, so a half-transparent pixel
    // of the key colour is removed as well.
    const uint32_t key = pixels_[static_cast<size_t>(height_ - 1) * width_] & kBitmap32Colour;
    for (uint32_t& pixel : pixels_)
        if ((pixel & kBitmap32Colour) == key) pixel = key;
    // Must follow the keying, as it replaces the key colour in the pixels just made transparent.
    // Otherwise filtering that blends neighbouring texels could bring that colour into the visible
    // edges.
    BleedTransparent();
}

void CBitmap32::BleedTransparent() {
    if (!valid_ || pixels_.empty()) return;
    uint32_t* p = pixels_.data();
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            uint32_t& pixel = p[static_cast<size_t>(y) * width_ + x];
            if (Alpha32(pixel) != 0) continue;
            const uint32_t* source = nullptr;
            if (x > 0 && Alpha32((&pixel)[-1]) != 0) source = &pixel - 1;
            else if (x < width_ - 1 && Alpha32((&pixel)[1]) != 0) source = &pixel + 1;
            else if (y > 0 && Alpha32(*(&pixel - width_)) != 0) source = &pixel - width_;
            else if (y < height_ - 1 && Alpha32(*(&pixel + width_)) != 0) source = &pixel + width_;
            // The mask keeps alpha at 0, so a filled pixel does not become a source for the next
            // one. The colour therefore spreads by one pixel only, and the result does not depend
            // on the scan order.
            if (source != nullptr) pixel = *source & kBitmap32Colour;
        }
    }
}

void CBitmap32::SmoothEdges() {
    if (!valid_ || pixels_.empty()) return;
    uint32_t* p = pixels_.data();
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            // Alpha is tested as the pass goes along. An opaque pixel has at most eight neighbours
            // and stops at 31, so it stays visible. A pixel that starts at 64 and loses 32 twice
            // reaches 0, and if the scan has yet to reach it, it then dims its own neighbours.
            if (Alpha32(p[static_cast<size_t>(y) * width_ + x]) != 0) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height_ - 1); ++ny) {
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width_ - 1); ++nx) {
                    uint32_t& near = p[static_cast<size_t>(ny) * width_ + nx];
                    // The test keeps the subtraction from borrowing below zero and wrapping to a
                    // high alpha. It also skips the centre pixel, whose alpha is 0.
                    if (Alpha32(near) >= 32) near -= 32u << 24;
                }
            }
        }
    }
}

void CBitmap32::SetAlphaFrom(const CBitmap32* other) {
    if (other == nullptr || !valid_ || !other->valid_) return;
    // Pixels outside the overlap of the two images keep their alpha.
    const int32_t w = std::min(width_, other->width_), h = std::min(height_, other->height_);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t grey = other->pixels_[static_cast<size_t>(y) * other->width_ + x];
            // The grey level is the plain mean of the three colour bytes, and the other image's
            // alpha plays no part. Bytes 128, 64 and 32 give 224 / 3 = 74, so an alpha of 255
            // drops to 74 while an alpha of 50 stays.
            const uint32_t level = ((grey & 255u) + ((grey >> 8) & 255u) + ((grey >> 16) & 255u)) / 3;
            uint32_t& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
            pixel = (pixel & kBitmap32Colour) | std::min(Alpha32(pixel), level) << 24;
        }
    }
}

void CBitmap32::Resize(int32_t width, int32_t height) {
    // A refused size leaves the present image valid and unchanged, unlike Allocate, which would
    // discard it.
    if (!valid_ || (width == width_ && height == height_) || !Bitmap32SizeHoldable(width, height)) return;
    std::vector<uint32_t> resized(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    for (int32_t y = 0; y < height; ++y) {
        // Rounds down to a source row, and the columns work likewise: going from 2 to 4 reads 0,
        // 0, 1, 1, and going from 4 to 2 reads 0 and 2. The product is 64-bit to avoid overflow.
        const int64_t sy = int64_t{y} * height_ / height;
        for (int32_t x = 0; x < width; ++x) {
            const int64_t sx = int64_t{x} * width_ / width;
            if (sx < width_ && sy < height_)
                resized[static_cast<size_t>(y) * width + x] = pixels_[static_cast<size_t>(sy * width_ + sx)];
        }
    }
    pixels_.swap(resized);
    width_ = width;
    height_ = height;
}

// The right and bottom edges are inclusive: a single visible pixel at (3, 5) gives {3, 5, 3, 5},
// not a box one pixel wider.
Bitmap32Box CBitmap32::GetBBox() const {
    Bitmap32Box box{0, 0, 0, 0};
    if (!valid_ || width_ == 0 || height_ == 0) return box;
    // The edges start at the opposite sides, so the first visible row replaces them through min
    // and max.
    int32_t left = width_ - 1, top = height_ - 1, right = 0, bottom = 0;
    bool any = false;
    // Each row is searched for its first visible pixel from the left and its
    // last from the right: what lies between cannot widen the box.
    for (int32_t y = 0; y < height_; ++y) {
        const uint32_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
        int32_t first = 0;
        while (first < width_ && Alpha32(row[first]) == 0) ++first;
        if (first == width_) continue;
        // The search from the right needs no lower bound, because the visible pixel found at
        // `first` stops it.
        int32_t last = width_ - 1;
        while (Alpha32(row[last]) == 0) --last;
        any = true;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        // Rows are visited downwards, so the latest visible one is the lowest and no max is
        // needed.
        bottom = y;
    }
    if (!any && left > right) return box;
    return Bitmap32Box{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                       static_cast<float>(bottom)};
}

TBitmap* CBitmap32::ToTBitmap() const {
    if (!valid_) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetFormat(TBITMAP_32BPP);
    bitmap->SetWidth(width_);
    bitmap->SetHeight(height_);
    uint8_t* pixels = bitmap->Lock(0, nullptr, nullptr);
    // The unique_ptr frees the bitmap on this early return; on success release() passes ownership
    // to the caller.
    if (pixels == nullptr) return nullptr;
    // A single copy relies on the locked rows being exactly width * 4 bytes apart, as the pitch is
    // not requested here.
    std::memcpy(pixels, pixels_.data(), pixels_.size() * 4);
    bitmap->Unlock();
    return bitmap.release();
}
