// A sprite's bounding box by its mode, and the masks rebuilt from the frames'
// pixels (when a sprite is made or changed, and for sprite_collision_mask).
#include <algorithm>
#include <cfloat>
#include <cstring>

#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

// The frames' images: the sprite's own bitmaps, else read back from the
// texture pages (frames that cannot be read are invalid).
std::vector<CBitmap32> ReadBackFrames(const CSprite* sprite, bool stopAtFirstFailure) {
    // With stopAtFirstFailure the list ends before the first unreadable frame. Without it, invalid
    // bitmaps keep their place, so entry i still belongs to frame i, which CollisionMask relies on
    // when it pairs images with masks and page entries.
    std::vector<CBitmap32> frames;
    for (int32_t i = 0; i < sprite->frameCount; ++i) {
        CBitmap32 frame = GenerateBitmapDataForFrame(sprite, i);
        if (!frame.IsValid() && stopAtFirstFailure) break;
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The array and each frame's bits are separate allocations, and CSprite::FreeMasks releases them
// in the same two levels. The array can be null, and so can a single frame's bits, so callers test
// both before writing.
SpriteMask* AllocateSpriteMasks(int32_t count, int64_t bytes) {
    auto* masks = static_cast<SpriteMask*>(
        MemoryManager::Alloc(static_cast<uint64_t>(count) * sizeof(SpriteMask), __FILE__, __LINE__, true));
    for (int32_t i = 0; masks != nullptr && i < count; ++i) {
        masks[i].size = static_cast<int32_t>(bytes);
        masks[i].bits =
            static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bytes), __FILE__, __LINE__, true));
    }
    return masks;
}

}  // namespace

// Modes are 0 for a box found from the pixels, 1 for the whole image and 2 for a box set by hand.
// Switching to 2 keeps the present box as the starting point, since ComputeBBox returns early for
// it.
void CSprite::SetBBoxMode(int32_t mode) {
    if (mode < 0 || mode > 2 || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBBox();
}

// Mask rows and bytes are counted from the box's corner, so bits built for the old box would be
// misread under a new one. An unchanged box skips the rebuild.
void CSprite::SetBBoxManual(const SpriteRect& box) {
    if (bboxMode != 2) return;
    const bool changed =
        box.left != bbox.left || box.top != bbox.top || box.right != bbox.right || box.bottom != bbox.bottom;
    bbox = box;
    if (changed) BuildMasks();
}

// The radius depends on size and origin but not on the box, so it is refreshed in every mode, even
// when the box itself is left alone.
void CSprite::ComputeBBox() {
    GetMaxRadius();
    if (bboxMode == 2) return;
    // In mode 0 this full-image box of an opaque sprite is provisional: the scan below replaces it
    // when the frames' images can be had, and it stands when they cannot.
    if (bboxMode == 1 || !transparent) {
        bbox = SpriteRect{0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)};
    }
    if (frameCount == 0) bbox = SpriteRect{0, 0, 0, 0};
    if (kind == SPRITE_VECTOR || bboxMode != 0) return;
    std::vector<CBitmap32> readBack;
    if (frameBitmaps.empty() && kind == SPRITE_BITMAP) readBack = ReadBackFrames(this, true);
    const std::vector<CBitmap32>& frames = frameBitmaps.empty() ? readBack : frameBitmaps;
    if (frames.empty()) return;
    // The box starts inverted, so that the first frame's edges replace it, and then grows to the
    // union of the frames. For 32 x 32 frames with boxes (4,6)-(20,25) and (2,8)-(22,24) the
    // result is (2,6)-(22,25).
    SpriteRect box{static_cast<float>(width - 1), static_cast<float>(height - 1), 0, 0};
    for (const CBitmap32& frame : frames) {
        const Bitmap32Box b = frame.GetBBox();
        box.left = std::min(box.left, b.left);
        box.top = std::min(box.top, b.top);
        box.right = std::max(box.right, b.right);
        box.bottom = std::max(box.bottom, b.bottom);
    }
    bbox = box;
}

// The old masks go first, so a sprite that fails the conditions below ends with none built here.
// GetMask then falls back to the loader's block, or to null, which MaskPixel takes as solid.
void CSprite::BuildMasks() {
    FreeMasks();
    if (collisionKind != COLLISION_PRECISE || !transparent || frameCount == 0 || kind != SPRITE_BITMAP ||
        frameBitmaps.empty() || (pageEntries != nullptr && !ownsPageEntries))
        return;
    // Box edges are inclusive, hence the added 1, and rows are padded to whole bytes. A box from 3
    // to 12 is 10 pixels wide and takes (10 + 7) / 8 = 2 bytes a row.
    const int32_t stride = (static_cast<int32_t>(bbox.right - bbox.left + 1.0f) + 7) / 8;
    const int32_t rows = static_cast<int32_t>(bbox.bottom - bbox.top + 1.0f);
    if (stride <= 0 || rows <= 0) return;
    const int64_t bytes = int64_t{stride} * rows;
    masks = AllocateSpriteMasks(frameCount, bytes);
    if (masks == nullptr) return;
    maskCount = frameCount;
    masksBuiltHere = true;
    const int64_t left = static_cast<int64_t>(bbox.left), top = static_cast<int64_t>(bbox.top);
    for (int32_t i = 0; i < frameCount && static_cast<size_t>(i) < frameBitmaps.size(); ++i) {
        const CBitmap32& frame = frameBitmaps[static_cast<size_t>(i)];
        uint8_t* mask = masks[i].bits;
        if (mask == nullptr || !frame.IsValid()) continue;
        const int64_t w = frame.GetWidth(), count = int64_t{frame.GetWidth()} * frame.GetHeight();
        const uint32_t* pixels = frame.Pixels();
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < stride; ++c) {
                uint8_t byte = 0;
                for (int b = 0; b < 8; ++b) {
                    // The range test keeps reads inside the image when the box or the padding
                    // reaches past its end. Padding bits beyond the box's right edge do not
                    // matter, because MaskPixel rejects those positions before reading a bit.
                    const int64_t at = (top + r) * w + left + 8 * c + b;
                    // Any alpha above zero makes the pixel solid; the tolerance used by
                    // CollisionMask plays no part here.
                    if (at >= 0 && at < count && (pixels[at] >> 24) != 0) byte |= static_cast<uint8_t>(0x80 >> b);
                }
                mask[int64_t{r} * stride + c] = byte;
            }
        }
    }
}

// The box is settled before any mask is allocated, because its size fixes how many bytes a mask
// has and which pixel each bit stands for.
void CSprite::CollisionMask(bool separate, int32_t mode, const SpriteRect& box, MaskShape shape,
                            uint32_t tolerance) {
    if (kind != SPRITE_BITMAP) return;
    FreeMasks();
    // A sprite that uses page entries it does not own stops here: its mode, box and loader block
    // stay as they were, and only masks built at run time are gone.
    if (pageEntries != nullptr && !ownsPageEntries) return;
    std::vector<CBitmap32> readBack;
    const bool ownImages = !frameBitmaps.empty();
    // Reading back is skipped when no pixel is needed, that is for a rectangle whose box is not
    // found from the image.
    if (!ownImages && !(mode != 0 && shape == MASK_RECTANGLE)) readBack = ReadBackFrames(this, false);
    const std::vector<CBitmap32>& frames = ownImages ? frameBitmaps : readBack;
    bboxMode = mode;
    separateMasks = separate;
    if (mode == 2) {
        bbox = box;
        // Rectangle and precise masks are held inside the image: with width 32, a left of -5
        // becomes 0 and a right of 40 becomes 31. Ellipses and diamonds keep the box as given,
        // since their shape is computed from its centre and radii.
        if (shape != MASK_ELLIPSE && shape != MASK_DIAMOND) {
            bbox.left = std::min(std::max(bbox.left, 0.0f), static_cast<float>(width - 1));
            bbox.right = std::min(std::max(bbox.right, 0.0f), static_cast<float>(width - 1));
            bbox.top = std::min(std::max(bbox.top, 0.0f), static_cast<float>(height - 1));
            bbox.bottom = std::min(std::max(bbox.bottom, 0.0f), static_cast<float>(height - 1));
        }
    } else if (mode == 1) {
        bbox = SpriteRect{0, 0, static_cast<float>(width - 1), static_cast<float>(height - 1)};
    } else {
        // An inverted box marks that nothing was found. If no pixel exceeds the tolerance, left
        // stays above right and the box becomes all zeros at the end.
        SpriteRect found{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        const bool cropEntries = ownsPageEntries && ownImages && pageEntries != nullptr;
        for (size_t f = 0; f < frames.size(); ++f) {
            const CBitmap32& frame = frames[f];
            if (!frame.IsValid()) continue;
            const int64_t count = int64_t{frame.GetWidth()} * frame.GetHeight();
            const uint32_t* pixels = frame.Pixels();
            int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const int64_t at = int64_t{y} * width + x;
                    if (at >= count) break;
                    const uint32_t pixel = pixels[at];
                    // The alpha is compared while still in the top byte, so the tolerance must be
                    // on that scale: 0x80000000 rejects alpha 128 and accepts 129.
                    if ((pixel & 0xFF000000u) > tolerance) {
                        found.left = std::min(found.left, static_cast<float>(x));
                        found.top = std::min(found.top, static_cast<float>(y));
                        found.right = std::max(found.right, static_cast<float>(x));
                        found.bottom = std::max(found.bottom, static_cast<float>(y));
                    }
                    // The drawing crop counts every pixel with some alpha, whatever the tolerance,
                    // so faint pixels left out of the collision box are still drawn.
                    if ((pixel >> 24) != 0) {
                        minX = std::min(minX, x), minY = std::min(minY, y);
                        maxX = std::max(maxX, x), maxY = std::max(maxY, y);
                    }
                }
            }
            TPE* e = cropEntries && f < static_cast<size_t>(ownPageEntryCount) ? pageEntries[f] : nullptr;
            if (e == nullptr) continue;
            // Own entries lie on full-frame textures, so the page region is
            // the visible rectangle itself (also when cropped before).
            if (maxX < 0) {
                // A wholly transparent frame has no visible rectangle, so a 1 x 1 crop keeps its
                // size from becoming zero.
                e->xOffset = e->yOffset = 0;
                e->cropWidth = e->cropHeight = 1;
                continue;
            }
            // Both edges are inclusive: minX 4 and maxX 20 give an offset of 4 and a width of 17.
            e->x = e->xOffset = static_cast<uint16_t>(minX);
            e->y = e->yOffset = static_cast<uint16_t>(minY);
            e->cropWidth = e->width = static_cast<uint16_t>(maxX - minX + 1);
            e->cropHeight = e->height = static_cast<uint16_t>(maxY - minY + 1);
        }
        bbox = found.left <= found.right ? found : SpriteRect{0, 0, 0, 0};
    }
    // The box alone describes a rectangle, so no bits are stored for it.
    if (shape == MASK_RECTANGLE || frameCount <= 0) return;
    const int32_t stride = MaskStride();
    const int64_t bytes = int64_t{stride} * static_cast<int32_t>(bbox.bottom - bbox.top + 1.0f);
    if (stride <= 0 || bytes <= 0) return;
    masks = AllocateSpriteMasks(frameCount, bytes);
    if (masks == nullptr) return;
    maskCount = frameCount;
    masksBuiltHere = true;
    // A shape needs no pixels; a precise mask of a frame without an image
    // stays empty.
    for (int32_t i = 0; i < frameCount; ++i) {
        const CBitmap32* frame = static_cast<size_t>(i) < frames.size() ? &frames[static_cast<size_t>(i)] : nullptr;
        const bool hasPixels = frame != nullptr && frame->IsValid();
        if (masks[i].bits == nullptr || (shape == MASK_PRECISE && !hasPixels)) continue;
        const uint8_t* previous = separate || i == 0 ? nullptr : masks[0].bits;
        BuildFrameMask(previous, masks[i].bits, hasPixels ? frame->Pixels() : nullptr,
                       hasPixels ? int64_t{frame->GetWidth()} * frame->GetHeight() : 0, shape, tolerance);
    }
}
