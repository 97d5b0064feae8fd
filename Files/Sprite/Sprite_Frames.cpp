// A run-time sprite's frames: the CPU bitmaps it keeps, the textures made of
// them and the full-frame page entries on those textures.
#include <cstring>

#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

// Wraps a frame number into 0 to n - 1. The % operator keeps the sign of its left side, so with n
// = 4 a value of -1 gives -1 and then 3, the last frame. n must be positive, which GetFrameTexture
// ensures before calling.
int32_t FrameSlot(int32_t value, int32_t n) {
    const int32_t r = value % n;
    return r < 0 ? r + n : r;
}

// A page entry covering a whole w x h frame of its own texture; null when
// memory runs out.
TPE* NewFullFrameEntry(int32_t w, int32_t h, int32_t textureId) {
    auto* e = static_cast<TPE*>(MemoryManager::Alloc(sizeof(TPE), __FILE__, __LINE__, true));
    if (e == nullptr) return nullptr;
    e->width = e->cropWidth = e->untrimmedWidth = static_cast<uint16_t>(w);
    e->height = e->cropHeight = e->untrimmedHeight = static_cast<uint16_t>(h);
    e->textureId = static_cast<int16_t>(textureId);
    return e;
}

}  // namespace

// Frees the entries but not the array that held them, whose slots are stale afterwards, so both
// callers free the array straight after. Entries that lie in the game image are not owned and are
// left alone.
void CSprite::FreeOwnPageEntries() {
    if (!ownsPageEntries || pageEntries == nullptr) return;
    for (int32_t i = 0; i < ownPageEntryCount; ++i) MemoryManager::Free(pageEntries[i]);
    ownPageEntryCount = 0;
}

void CSprite::FreeTextures() {
    for (int32_t& id : ownTextures) {
        if (id >= 0) GR_Texture_Free(id);
        // Resetting the slot makes a second call harmless.
        id = -1;
    }
}

void CSprite::FreeBitmaps() { frameBitmaps.clear(); }

void CSprite::CreateTextures() {
    FreeTextures();
    // Frames with borrowed page entries already name their textures, so none are made for them.
    if (pageEntries != nullptr && !ownsPageEntries) return;
    // Sized by the frame count, not by the bitmaps: a frame without a bitmap keeps -1, meaning no
    // texture.
    ownTextures.assign(static_cast<size_t>(frameCount > 0 ? frameCount : 0), -1);
    for (size_t i = 0; i < ownTextures.size() && i < frameBitmaps.size(); ++i) {
        ownTextures[i] = GR_Texture_CreateFromBitmap(&frameBitmaps[i]);
        if (preload && ownTextures[i] >= 0) GR_Texture_Preload(ownTextures[i]);
    }
}

// Run this after CreateTextures, since the texture ids are copied into the entries here; a frame
// without a texture gets an entry with id -1.
void CSprite::CreateTPEs() {
    if (pageEntries != nullptr && !ownsPageEntries) return;
    FreeOwnPageEntries();
    MemoryManager::Free(pageEntries);
    pageEntries = nullptr;
    const size_t count = frameBitmaps.size();
    if (count > 0) {
        pageEntries =
            static_cast<TPE**>(MemoryManager::Alloc(count * sizeof(TPE*), __FILE__, __LINE__, true));
    }
    for (size_t i = 0; pageEntries != nullptr && i < count; ++i) {
        const CBitmap32& frame = frameBitmaps[i];
        TPE* e = NewFullFrameEntry(frame.GetWidth(), frame.GetHeight(), i < ownTextures.size() ? ownTextures[i] : -1);
        if (e == nullptr) break;
        pageEntries[i] = e;
        // Counted only once the slot is filled: if the allocation for i = 2 fails, the count stays
        // 2 and FreeOwnPageEntries frees just entries 0 and 1.
        ownPageEntryCount = static_cast<int32_t>(i + 1);
    }
    ownsPageEntries = true;
}

void CSprite::CreateCompressedFrame(int32_t w, int32_t h) {
    FreeTextures();
    FreeOwnPageEntries();
    // The array is the sprite's own block even when its entries lie in the game image, so it goes
    // whatever ownsPageEntries says.
    MemoryManager::Free(pageEntries);
    pageEntries = nullptr;
    // The texture is made in the pixel format of every sprite page, without
    // storage: nothing of the file is copied into it.
    const int32_t id = GR_Texture_CreateFromData(w, h, nullptr, w * h * 4, 6, ALLOC_NO_STORAGE);
    if (preload && id >= 0) GR_Texture_Preload(id);
    ownTextures.assign(1, id);
    pageEntries = static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*), __FILE__, __LINE__, true));
    if (pageEntries != nullptr) {
        pageEntries[0] = NewFullFrameEntry(w, h, id);
        ownPageEntryCount = pageEntries[0] != nullptr ? 1 : 0;
    }
    ownsPageEntries = true;
}

// The result is either a page entry's address or, without an entry array, a plain texture id, with
// -1 for none. Frame numbers wrap here, unlike in GetFrameBitmap and GetFrameRect, which reject
// those out of range.
intptr_t CSprite::GetFrameTexture(int frame) const {
    if (kind == SPRITE_VECTOR || frameCount < 1) return -1;
    const int32_t f = FrameSlot(frame, frameCount);
    if (pageEntries != nullptr) return reinterpret_cast<intptr_t>(pageEntries[f]);
    return static_cast<size_t>(f) < ownTextures.size() ? ownTextures[static_cast<size_t>(f)] : -1;
}

TBitmap* CSprite::GetFrameBitmap(int frame) const {
    if (kind != SPRITE_BITMAP || frame < 0 || frame >= frameCount || static_cast<size_t>(frame) >= frameBitmaps.size())
        return nullptr;
    return frameBitmaps[static_cast<size_t>(frame)].ToTBitmap();
}

SpriteRect CSprite::GetFrameRect(int frame) const {
    if (frame < 0 || frame >= frameCount) return SpriteRect{0, 0, 0, 0};
    if (pageEntries != nullptr) {
        const TPE* e = pageEntries[frame];
        if (e == nullptr) return SpriteRect{0, 0, 0, 0};
        // Right and bottom are offset plus size: xOffset 3 and width 10 give 3 to 13.
        return SpriteRect{static_cast<float>(e->xOffset), static_cast<float>(e->yOffset),
                          static_cast<float>(e->xOffset + e->width), static_cast<float>(e->yOffset + e->height)};
    }
    if (static_cast<size_t>(frame) >= frameBitmaps.size()) return SpriteRect{0, 0, 0, 0};
    const Bitmap32Box b = frameBitmaps[static_cast<size_t>(frame)].GetBBox();
    return SpriteRect{b.left, b.top, b.right, b.bottom};
}

bool CSprite::GenerateAllFrameBitmaps() {
    if (kind != SPRITE_BITMAP) return false;
    frameBitmaps.clear();
    frameBitmaps.reserve(static_cast<size_t>(frameCount > 0 ? frameCount : 0));
    for (int32_t i = 0; i < frameCount; ++i) {
        CBitmap32 frame = GenerateBitmapDataForFrame(this, i);
        // Failing here keeps the frames already generated, so after false the list may be shorter
        // than frameCount.
        if (!frame.IsValid()) return false;
        frameBitmaps.push_back(std::move(frame));
    }
    return true;
}

// Pixels are packed eight to a byte, leftmost in the high bit. With stride 4, x = 10 and y = 2
// select byte 1 + 8 = 9 and bit 0x20. The index is computed in 64 bits so that a large y cannot
// overflow before the range check.
void Mask_SetBit(uint8_t* mask, int x, int y, int stride, int length) {
    const int64_t at = int64_t{x >> 3} + int64_t{y} * stride;
    if (mask != nullptr && at >= 0 && at < length) mask[at] |= static_cast<uint8_t>(0x80 >> (x & 7));
}
