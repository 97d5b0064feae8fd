// Sprites changed at run time from surfaces and from other sprites. Only
// sprites that own their page entries (made at run time or duplicated) are
// changed in place; the built-ins refuse the others first.
#include <cstdio>
#include <cstring>

#include "Files/Base/ErrorHook.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

namespace {

CBitmap32 ConvertSurfaceBitmap(TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha) {
    return keepAlpha ? CBitmap32::FromTBitmapRemoveBack(bitmap, removeBackground, smooth)
                     : CBitmap32::FromTBitmapOpaque(bitmap, removeBackground, smooth);
}

bool SharesPageEntries(const CSprite* sprite) { return sprite->pageEntries != nullptr && !sprite->ownsPageEntries; }

// The frame's pixels: the sprite's bitmap, else read back from its page.
CBitmap32 FramePixels(const CSprite* sprite, int32_t frame) {
    if (static_cast<size_t>(frame) < sprite->frameBitmaps.size()) return sprite->frameBitmaps[static_cast<size_t>(frame)];
    return GenerateBitmapDataForFrame(sprite, frame);
}

}  // namespace

void CSprite::AddFromSurface(TBitmap* bitmap, int32_t collision, bool removeBackground, bool smoothEdges,
                             bool preloadTextures, int32_t originX, int32_t originY, bool keepAlpha) {
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    CBitmap32 frame = ConvertSurfaceBitmap(bitmap, removeBackground, smoothEdges, keepAlpha);
    if (!frame.IsValid()) return;
    frameCount = 1;
    width = frame.GetWidth();
    height = frame.GetHeight();
    bboxMode = 0;
    transparent = removeBackground;
    smooth = smoothEdges;
    preload = preloadTextures;
    collisionKind = collision;
    xOrigin = originX;
    yOrigin = originY;
    frameBitmaps.push_back(std::move(frame));
    CreateTextures();
    CreateTPEs();
    ComputeBBox();
    BuildMasks();
}

void CSprite::AppendFromSurface(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha) {
    CBitmap32 frame = ConvertSurfaceBitmap(bitmap, removeBackground, smoothEdges, keepAlpha);
    if (!frame.IsValid()) return;
    if (frameCount == 0) {
        width = frame.GetWidth();
        height = frame.GetHeight();
    }
    frame.Resize(width, height);
    frameBitmaps.push_back(std::move(frame));
    frameCount = static_cast<int32_t>(frameBitmaps.size());
    CreateTextures();
    CreateTPEs();
    ComputeBBox();
    BuildMasks();
}

void CSprite::SetAlphaFromSprite(const CSprite* source) {
    if (source == nullptr || source->frameCount <= 0) return;
    if (SharesPageEntries(this)) {
        ErrorHook_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return;
    }
    if (SharesPageEntries(source)) {
        ErrorHook_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return;
    }
    for (size_t i = 0; i < frameBitmaps.size(); ++i) {
        const CBitmap32 alpha = FramePixels(source, static_cast<int32_t>(i % static_cast<size_t>(source->frameCount)));
        frameBitmaps[i].SetAlphaFrom(&alpha);
    }
    CreateTextures();
    CreateTPEs();
}

void CSprite::Assign(const CSprite* source) {
    if (source == nullptr || source == this || source->kind != SPRITE_BITMAP) return;
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    width = source->width;
    height = source->height;
    bbox = source->bbox;
    transparent = source->transparent;
    smooth = source->smooth;
    preload = source->preload;
    bboxMode = source->bboxMode;
    collisionKind = source->collisionKind;
    xOrigin = source->xOrigin;
    yOrigin = source->yOrigin;
    frameCount = source->frameCount;
    radius = source->radius;
    if (SharesPageEntries(source)) {
        // The game file's entries are shared; the array of pointers to them
        // is this sprite's own, as every sprite frees its array.
        const size_t bytes = static_cast<size_t>(frameCount > 0 ? frameCount : 0) * sizeof(TPE*);
        pageEntries = bytes > 0 ? static_cast<TPE**>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false)) : nullptr;
        if (pageEntries != nullptr) std::memcpy(pageEntries, source->pageEntries, bytes);
        frameBitmaps = source->frameBitmaps;
    } else {
        // Own entries over own textures: the frames are copied as pixels (read
        // back when the source keeps none) and get textures of their own.
        for (int32_t i = 0; i < frameCount; ++i) frameBitmaps.push_back(FramePixels(source, i));
        CreateTextures();
        CreateTPEs();
    }
    BuildMasks();
}

void CSprite::AddFromSprite(const CSprite* source) {
    if (source == nullptr) return;
    if (frameCount == 0) {
        width = source->width;
        height = source->height;
    }
    if (fromGameFile) {
        ErrorHook_Report(
            "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
        return;
    }
    // Frames kept only on the page are read back first, so that all frames
    // are rebuilt the same way.
    if (frameBitmaps.size() < static_cast<size_t>(frameCount) && !GenerateAllFrameBitmaps()) return;
    for (int32_t k = 0; k < source->frameCount; ++k) {
        CBitmap32 frame = FramePixels(source, k);
        if (!frame.IsValid()) frame = CBitmap32::Blank(width, height);
        frame.Resize(width, height);
        frameBitmaps.push_back(std::move(frame));
    }
    frameCount = static_cast<int32_t>(frameBitmaps.size());
    CreateTextures();
    CreateTPEs();
    ComputeBBox();
    BuildMasks();
}

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (source == nullptr) return -1;
    const int32_t copyIndex = Sprite_New();
    CSprite* copy = Sprite_Get(copyIndex);
    if (copy == nullptr) return -1;
    copy->Assign(source);
    if (copy->frameBitmaps.empty() && copy->kind == SPRITE_BITMAP && copy->GenerateAllFrameBitmaps()) {
        // Frames of its own from here on: the shared entries are let go.
        if (!copy->ownsPageEntries) {
            MemoryManager::Free(copy->pageEntries);
            copy->pageEntries = nullptr;
        }
        copy->CreateTextures();
        copy->CreateTPEs();
    }
    return copyIndex;
}

bool Sprite_AssignIndex(int32_t destination, int32_t source) {
    if (destination < 0 || destination >= Sprite_Count() || !Sprite_Exists(source)) return false;
    CSprite* target = Sprite_Get(destination);
    if (target == nullptr) {
        char slotName[64];
        std::snprintf(slotName, sizeof slotName, "__newsprite%d", destination);
        Sprite_SetSlot(destination, new CSprite(), slotName);
        target = Sprite_Get(destination);
    }
    target->Assign(Sprite_Get(source));
    return true;
}
