/*
 * Keeps a sprite's collision geometry and the lifetime of what it owns. Construction and
 * destruction both go through Clear. Masks come either from the array built at run time or from
 * the loader's block, and GetMask chooses between them for MaskPixel to test. The bounding box
 * fixes the layout of both, so it must be final before BuildFrameMask writes and unchanged while
 * the bits are in use. GetScaledBBox turns the same box into an instance's extent, and the
 * wrapping helpers bring any frame number into range.
 */
#include "Files/Sprite/Sprite_Class.h"

#include "Files/Animation/SkeletonModel.h"
#include "Files/Option/Options.h"
#include "Files/Sprite/NineSlice.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

// Clear frees before it resets, so the members it frees must already hold defined values when this
// body runs.
CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

// Only masks allocated at run time are released; the loader's block is left alone. Resetting the
// pointer, count and flag makes a second call harmless and sends GetMask back to that block.
void CSprite::FreeMasks() {
    if (!masksBuiltHere) return;
    for (int32_t i = 0; i < maskCount; ++i) MemoryManager::Free(masks[i].bits);
    MemoryManager::Free(masks);
    masks = nullptr;
    maskCount = 0;
    masksBuiltHere = false;
}

// Playback speed and type, the game-file flag, separate masks and the mask
// block belong to the loader and survive a clear.
void CSprite::Clear() {
    // The array is the sprite's own; a game-file sprite's entries are not.
    FreeOwnPageEntries();
    MemoryManager::Free(pageEntries);
    pageEntries = nullptr;
    ownsPageEntries = false;
    FreeBitmaps();
    FreeTextures();
    ownTextures.clear();
    frameCount = 0;
    bbox = {0, 0, 0, 0};
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = 0;
    collisionKind = COLLISION_PRECISE;
    width = height = 1;
    xOrigin = yOrigin = 0;
    FreeMasks();
    FreeVectorData();
    delete skeletonModel;
    skeletonModel = nullptr;
    name = nullptr;
    index = 0;
    kind = SPRITE_BITMAP;
    SetNineSlice(nullptr);
    SetSequence(nullptr);
    hasSequence = false;
}

// The radius is the distance from the origin to the farthest of the four corners, rounded up. A 30
// x 40 sprite gives 50 with its origin at (0,0), and 25 with it at (15,20).
int32_t CSprite::GetMaxRadius() {
    // Doubles hold every square of an int difference below 2^53 exactly, and
    // the larger ones of damaged records without overflowing.
    const double w = width, h = height, ox = xOrigin, oy = yOrigin;
    const double squares[4] = {ox * ox + oy * oy, (w - ox) * (w - ox) + oy * oy, ox * ox + (h - oy) * (h - oy),
                               (w - ox) * (w - ox) + (h - oy) * (h - oy)};
    int32_t largest = 0;
    for (double square : squares) {
        // Origins far outside the image (damaged records) give radii past
        // what an int holds: those stop at the largest one.
        const float root = std::ceil(std::sqrt(static_cast<float>(square)));
        const int32_t r = root >= 2147483648.0f ? INT32_MAX : static_cast<int32_t>(root);
        if (r > largest) largest = r;
    }
    radius = largest;
    return radius;
}

// Code that writes or reads mask bits must agree on this row length, or every row after the first
// is shifted.
int32_t CSprite::MaskStride() const { return (static_cast<int32_t>(bbox.right - bbox.left + 1.0f) + 7) / 8; }

namespace {

int32_t MaskRows(const SpriteRect& box) { return static_cast<int32_t>(box.bottom - box.top + 1.0f); }

// The non-negative remainder.
int32_t Wrap(int32_t value, int32_t n) {
    // The remainder takes the sign of the value, so -1 with n = 4 gives -1 and is moved to 3. n
    // must be above zero, which the callers check first.
    const int32_t r = value % n;
    return r < 0 ? r + n : r;
}

}  // namespace

// Run-time masks win over the loader's block, and null means there is neither. Without separate
// masks every frame uses the first one. In the block, masks follow one another: at 20 bytes each,
// frame 5 of 3 wraps to 2 and starts at byte 40.
const uint8_t* CSprite::GetMask(int frame) const {
    if (maskCount > 0 && masks != nullptr) return masks[separateMasks ? Wrap(frame, maskCount) : 0].bits;
    if (maskBlock == nullptr || blockCount <= 0) return nullptr;
    if (!separateMasks) return maskBlock;
    const int64_t maskBytes = int64_t{MaskStride()} * MaskRows(bbox);
    return maskBlock + maskBytes * Wrap(frame, blockCount);
}

// A null mask answers true even outside the box, so a caller that cares must test the box itself.
// With left at 3, x = 13 gives dx = 10, which is byte 1 of the row and bit 0x20, as the leftmost
// pixel has the highest bit.
bool CSprite::MaskPixel(int x, int y, const uint8_t* mask) const {
    if (mask == nullptr) return true;
    if (x < bbox.left || x > bbox.right || y < bbox.top || y > bbox.bottom) return false;
    const int dx = x - static_cast<int>(bbox.left);
    const int dy = y - static_cast<int>(bbox.top);
    return (mask[dx / 8 + dy * MaskStride()] & (0x80 >> (dx & 7))) != 0;
}

// The mask must have room for stride times rows bytes of the current box. Its old contents are
// overwritten, and previous is merged in only at the end.
void CSprite::BuildFrameMask(const uint8_t* previous, uint8_t* mask, const uint32_t* pixels, int64_t pixelCount,
                             MaskShape shape, uint32_t tolerance) const {
    const int32_t stride = MaskStride();
    const int32_t rows = MaskRows(bbox);
    if (stride <= 0 || rows <= 0) return;
    const int64_t bytes = int64_t{stride} * rows;
    const int left = static_cast<int>(bbox.left);
    const int top = static_cast<int>(bbox.top);
    if (shape == MASK_PRECISE) {
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t n = 0; n < stride; ++n) {
                uint8_t byte = 0;
                for (int k = 0; k < 8; ++k) {
                    // Rows are stepped by the sprite's width, not the bitmap's own, and positions
                    // outside the pixel buffer count as empty.
                    const int64_t at = left + int64_t{width} * (top + y) + 8 * n + k;
                    if (pixels != nullptr && at >= 0 && at < pixelCount && (pixels[at] & 0xFF000000u) > tolerance) {
                        byte |= static_cast<uint8_t>(0x80 >> k);
                    }
                }
                mask[int64_t{y} * stride + n] = byte;
            }
        }
    } else {
        std::memset(mask, 0, static_cast<size_t>(bytes));
        const float cx = (bbox.left + bbox.right) / 2;
        const float cy = (bbox.top + bbox.bottom) / 2;
        // The extra half takes the radius to the outer edge of the last pixel, so a box one pixel
        // wide has radius 0.5 and not zero. For a box from 0 to 9 the centre is 4.5 and the radius
        // 5; the corner pixel gives -0.9 on both axes, which is outside both shapes.
        const float rx = cx - bbox.left + 0.5f;
        const float ry = cy - bbox.top + 0.5f;
        if ((shape == MASK_ELLIPSE || shape == MASK_DIAMOND) && rx > 0 && ry > 0) {
            for (int y = top; y <= static_cast<int>(bbox.bottom); ++y) {
                for (int x = left; x <= static_cast<int>(bbox.right); ++x) {
                    const float fx = (x - cx) / rx;
                    const float fy = (y - cy) / ry;
                    const bool inside =
                        shape == MASK_ELLIPSE ? fx * fx + fy * fy < 1 : std::fabs(fx) + std::fabs(fy) < 1;
                    const int64_t at = (x - left) / 8 + int64_t{y - top} * stride;
                    if (inside && at < bytes) mask[at] |= static_cast<uint8_t>(0x80 >> ((x - left) & 7));
                }
            }
        }
    }
    if (previous != nullptr) {
        for (int64_t i = 0; i < bytes; ++i) mask[i] |= previous[i];
    }
}

bool CSprite::NineSliceEnabled() const { return nineSlice != nullptr && nineSlice->enabled; }

namespace {

// A box coordinate along one axis of a sliced sprite drawn at `scale`: the
// corners keep their size and the middle stretches. Margins are held inside
// the frame, as drawing holds them.
float SlicedCoordinate(float v, float size, float scale, float firstMargin, float lastMargin) {
    // With size 30, scale 2 and margins of 10, the target is 60 and the middle stretches from 10
    // to 40: 5 stays 5, 15 becomes 30 and 25 becomes 55. At scale 0.5 the target of 15 cannot hold
    // both corners, so the middle vanishes and results stop at 15.
    const float target = size * scale;
    const float a = std::clamp(firstMargin, 0.0f, std::max(size, 0.0f));
    // The first margin is served before the last one, which gets at most what remains, so the
    // middle is not negative.
    const float c = std::clamp(lastMargin, 0.0f, std::max(size - a, 0.0f));
    const float middle = size - a - c;
    const float first = a <= target ? a : target;
    const float stretched = a + c <= target ? target - a - c : 0;
    float mapped;
    if (v <= a) mapped = v;
    else if (v >= size - c) mapped = v - (size - c) + stretched + first;
    else mapped = middle > 0 ? (v - a) / middle * stretched + first : first;
    return std::fmin(mapped, target);
}

}  // namespace

// The result is relative to the instance's position, with right and bottom one past the last
// pixel. Sizes are scaled first and mirrored afterwards: without slicing, a box from 2 to 9 with
// origin 4 and scale -2 gives -4 and 12, then 4 and -12, and is sorted to -12 and 4.
SpriteRect CSprite::GetScaledBBox(float xscale, float yscale) const {
    const float sx = std::fabs(xscale);
    const float sy = std::fabs(yscale);
    const float R = bbox.right + 1, B = bbox.bottom + 1;
    float l, r, t, b;
    const float e = Option_WholePixelCollisions ? 1.0f : 0.0f;
    if (!NineSliceEnabled()) {
        l = (bbox.left - xOrigin) * sx;
        r = (R - xOrigin) * sx;
        t = (bbox.top - yOrigin) * sy;
        b = (B - yOrigin) * sy;
    } else if (bbox.left == 0 && bbox.top == 0 && static_cast<int>(R) == static_cast<int>(width - 1 + e) &&
               static_cast<int>(B) == static_cast<int>(height - 1 + e)) {
        l = t = 0;
        r = R * sx - xOrigin * sx;
        b = B * sy - yOrigin * sy;
    } else {
        const CNineSliceData& n = *nineSlice;
        l = SlicedCoordinate(bbox.left, width, sx, n.left, n.right) - xOrigin * sx;
        r = SlicedCoordinate(R, width, sx, n.left, n.right) - xOrigin * sx;
        t = SlicedCoordinate(bbox.top, height, sy, n.top, n.bottom) - yOrigin * sy;
        b = SlicedCoordinate(B, height, sy, n.top, n.bottom) - yOrigin * sy;
    }
    if (xscale < 0) l = -l, r = -r;
    if (yscale < 0) t = -t, b = -b;
    return {std::fmin(l, r), std::fmin(t, b), std::fmax(l, r), std::fmax(t, b)};
}

// Frame numbers wrap in both directions, so -1 gives the last frame's entry. Null means that there
// are no entries or no frames.
const TPE* CSprite::GetFrameTPE(int frame) const {
    if (pageEntries == nullptr || frameCount <= 0) return nullptr;
    return pageEntries[Wrap(frame, frameCount)];
}

// The fraction is kept, which suits a running animation position: with n = 4, -0.5 becomes 3.5.
// The second fmod takes off the added n again when the first remainder was not negative, as for 5,
// which becomes 1.
float FloatWrap(float value, int n) {
    if (n <= 0 || (value >= 0 && value < n)) return value;
    return static_cast<float>(std::fmod(std::fmod(static_cast<double>(value), n) + n, n));
}

// Rounding is downwards before wrapping, so with n = 4, -0.5 becomes -1 and then 3, where
// truncation would give 0. NaN and infinities have no frame and give 0.
int FloorWrap(float value, int n) {
    if (n <= 0 || !std::isfinite(value)) return 0;
    // Reduced in double first, so that values beyond the int range wrap too.
    double wrapped = std::fmod(std::floor(static_cast<double>(value)), n);
    if (wrapped < 0) wrapped += n;
    return static_cast<int>(wrapped);
}
