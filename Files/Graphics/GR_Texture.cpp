// The texture table: creation, lookup with a substitute texture for pages
// that are still loading, and release.
#include "Files/Graphics/GR_Texture.h"

#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Runner/GameImage.h"
#include "Files/Sprite/EmbeddedImage.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Platform/MemoryManager.h"

// An array of pointers to separately allocated entries: growing it moves the pointers but not the
// entries, so a TexturePage pointer survives new textures. The index is the texture id.
TexturePage** g_Textures = nullptr;
// Counts the slots handed out so far, including freed ones waiting for reuse, so it does not
// shrink when a texture is freed.
int32_t g_TextureCount = 0;
int32_t g_TextureCapacity = 0;
int32_t g_TextureBindStage = 0;

namespace {

void ResetEntry(TexturePage* e) {
    std::memset(e, 0, sizeof *e);
    // Zero would be a usable index, so -1 marks "no file page" and "no group". GR_Texture_Free
    // relies on it to tell whether a slot can be given up.
    e->fileIndex = -1;
    e->group = -1;
}

// Says that the slot is there, not that it is in use; callers that need a live texture also test
// `exists`.
bool ValidId(int id) { return id >= 0 && id < g_TextureCount && g_Textures[id] != nullptr; }

// A borrowed substitute belongs to its lender, so an entry that uses one must not destroy it or
// write into it.
bool OwnsTexture(const TexturePage* e) { return e->texture != nullptr && !e->usesPlaceholder; }

// Sizes and reciprocals from what the back end made.
void TakeTextureSize(TexturePage* e, int width, int height) {
    e->textureWidth = static_cast<uint16_t>(width);
    e->textureHeight = static_cast<uint16_t>(height);
    // A size of zero or less gets the reciprocal 1 and so avoids a division by zero.
    e->invTextureWidth = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    e->invTextureHeight = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
}

// Takes a new slot for `texture` and marks it as the entry's own.
int Adopt(GraphicsTexture* texture) {
    // A null texture is accepted: the entry then exists without a texture, as for a page that is
    // loaded later. With no slot to be had the result is -1.
    const int id = GR_Texture_FindFreeSlot();
    if (id < 0) return -1;
    TexturePage* e = g_Textures[id];
    e->texture = texture;
    if (texture != nullptr) Graphics::SetTexturePage(texture, id);
    e->exists = 1;
    e->usesPlaceholder = 0;
    return id;
}

// A destroyed texture must not stay lent: every entry borrowing it drops it
// and asks for a substitute again at its next lookup.
void ForgetBorrowers(const GraphicsTexture* texture) {
    for (int i = 0; i < g_TextureCount; ++i) {
        TexturePage* e = g_Textures[i];
        if (e != nullptr && e->usesPlaceholder && e->texture == texture) {
            e->texture = nullptr;
            e->usesPlaceholder = 0;
        }
    }
}

// A substitute for a page that is not resident: the fallback sprite's first
// page, else the embedded "fallbacktexture" image's page.
GraphicsTexture* FindSubstitute() {
    // Calls GR_Texture_EnsureLoaded and not GR_Texture_Get, which would come back here if the
    // fallback itself were not resident.
    const int spriteTexture = TextureLoadManager_FallbackTextureId();
    if (spriteTexture >= 0 && GR_Texture_EnsureLoaded(spriteTexture, true, true, false, false)) {
        TexturePage* lender = g_Textures[spriteTexture];
        // A lender must own its texture. Passing on a borrowed one would tie the borrower to an
        // entry that is not the real owner.
        if (!lender->usesPlaceholder && lender->texture != nullptr) return lender->texture;
    }
    const EmbeddedImage* fallback = EmbeddedImages_Fallback();
    if (fallback == nullptr || fallback->entry == nullptr) return nullptr;
    const int id = fallback->entry->textureId;
    if (!GR_Texture_EnsureLoaded(id, false, true, false, false)) return nullptr;
    TexturePage* lender = g_Textures[id];
    return lender->usesPlaceholder ? nullptr : lender->texture;
}

}  // namespace

// Returns the lowest free slot, reset, or a new one at the end; -1 when memory runs out. The slot
// stays free until Adopt sets `exists`, so a second call before that would return the same id.
int GR_Texture_FindFreeSlot() {
    for (int i = 0; i < g_TextureCount; ++i) {
        if (g_Textures[i] != nullptr && !g_Textures[i]->exists) {
            ResetEntry(g_Textures[i]);
            return i;
        }
    }
    if (g_TextureCount == g_TextureCapacity) {
        // Capacity goes 16, 32, 64 and so on, which keeps reallocations rare.
        const int capacity = g_TextureCapacity < 16 ? 16 : g_TextureCapacity * 2;
        auto* grown = static_cast<TexturePage**>(
            MemoryManager::ReAlloc(g_Textures, sizeof(TexturePage*) * static_cast<uint64_t>(capacity), __FILE__, __LINE__));
        // The globals are assigned after this test, so a failed growth leaves the table as it was.
        if (grown == nullptr) return -1;
        g_Textures = grown;
        g_TextureCapacity = capacity;
    }
    auto* e = static_cast<TexturePage*>(MemoryManager::Alloc(sizeof(TexturePage), __FILE__, __LINE__, true));
    if (e == nullptr) return -1;
    ResetEntry(e);
    g_Textures[g_TextureCount] = e;
    // The count rises last, once the entry is in place, so a failed allocation leaves no empty
    // slot counted.
    return g_TextureCount++;
}

int GR_Texture_CreateTarget(int width, int height, bool renderTarget, bool option, int format) {
    int flags = 0;
    // `option` has no effect unless a render target is asked for.
    if (renderTarget) flags = option ? ALLOC_RENDER_TARGET | 8 : ALLOC_RENDER_TARGET;
    if (format == 7 || format == 8) flags |= ALLOC_DEPTH;
    GraphicsTexture* texture = Graphics::AllocateTexture(width, height, 0, flags, format);
    const int id = Adopt(texture);
    if (id < 0) return id;
    TexturePage* e = g_Textures[id];
    e->imageWidth = static_cast<uint16_t>(width);
    e->imageHeight = static_cast<uint16_t>(height);
    // The image size is what was asked for, the texture size what the back end reports. Without a
    // texture or a positive size, 1 by 1 is recorded.
    const int w = texture != nullptr ? Graphics::TextureWidth(texture) : 0;
    const int h = texture != nullptr ? Graphics::TextureHeight(texture) : 0;
    if (w > 0 && h > 0) {
        TakeTextureSize(e, w, h);
    } else {
        TakeTextureSize(e, 1, 1);
    }
    return id;
}

int GR_Texture_CreateFromFileData(const void* data, int size) {
    // Zeroed first, so if the decoder fills in nothing the entry gets size 0 and reciprocals of 1.
    TextureSizeFormat info = {};
    GraphicsTexture* texture = Graphics::CreateTextureFromImage(data, size, &info, 6, 1);
    const int id = Adopt(texture);
    if (id < 0) return id;
    TexturePage* e = g_Textures[id];
    e->imageWidth = static_cast<uint16_t>(info.width);
    e->imageHeight = static_cast<uint16_t>(info.height);
    TakeTextureSize(e, info.width, info.height);
    return id;
}

// The caller vouches for the size, which is recorded for image and texture alike.
int GR_Texture_Register(GraphicsTexture* texture, int width, int height) {
    const int id = Adopt(texture);
    if (id < 0) return id;
    TexturePage* e = g_Textures[id];
    e->imageWidth = static_cast<uint16_t>(width);
    e->imageHeight = static_cast<uint16_t>(height);
    TakeTextureSize(e, width, height);
    return id;
}

int GR_Texture_CreateFromData(int width, int height, const void* data, int size, int format, int flags) {
    static constexpr int kBytesPerPixel[16] = {1, 1, 1, 1, 1, 1, 4, 1, 4, 2, 4, 2, 1, 2, 8, 16};
    const int bytes = format >= 0 && format < 16 ? kBytesPerPixel[format] : 1;
    TextureSizeFormat info = {};
    GraphicsTexture* texture;
    // Data counts as raw pixels when its length fits exactly: 64 by 64 in format 6 needs 64 * 64 *
    // 4 = 16384 bytes. Any other length is handed to the image decoder, and `format` and `flags`
    // are then not used. The product is taken in 64 bits so that large sizes do not overflow an
    // int.
    if (width > 0 && height > 0 && static_cast<int64_t>(size) == static_cast<int64_t>(width) * height * bytes) {
        texture = Graphics::CreateTextureFromPixels(data, size, width, height, &info, format, flags);
    } else {
        texture = Graphics::CreateTextureFromImage(data, size, &info, 6, 1);
    }
    const int id = Adopt(texture);
    if (id < 0) return id;
    TexturePage* e = g_Textures[id];
    e->imageWidth = static_cast<uint16_t>(width);
    e->imageHeight = static_cast<uint16_t>(height);
    TakeTextureSize(e, info.width, info.height);
    return id;
}

int GR_Texture_CreateFromChunk(const void* data, uint32_t length, int, bool flag) {
    // Without data an id is still reserved, with a 1 by 1 placeholder size that
    // Texture_SetChunkRecord can replace.
    if (data == nullptr) {
        const int id = Adopt(nullptr);
        if (id < 0) return id;
        TexturePage* e = g_Textures[id];
        e->imageWidth = e->imageHeight = 1;
        TakeTextureSize(e, 1, 1);
        return id;
    }
    TextureSizeFormat info = {};
    GraphicsTexture* texture = Graphics::CreateTextureFromImage(data, static_cast<int>(length), &info, 6, flag ? 1 : 0);
    const int id = Adopt(texture);
    if (id < 0) return id;
    TexturePage* e = g_Textures[id];
    e->imageWidth = static_cast<uint16_t>(info.width);
    e->imageHeight = static_cast<uint16_t>(info.height);
    TakeTextureSize(e, info.width, info.height);
    return id;
}

// Ties an entry to its page in the game file. From then on, with an index other than -1,
// GR_Texture_Free keeps the id alive.
void Texture_SetChunkRecord(int textureId, int txtrIndex, int pageInGroup, int mipSetting, int width, int height) {
    if (!ValidId(textureId)) return;
    TexturePage* e = g_Textures[textureId];
    e->fileIndex = txtrIndex;
    e->pageInGroup = pageInGroup;
    e->mipSetting = mipSetting;
    // Nothing is loaded yet, so the recorded size stands in and UV calculations have real numbers
    // to work with.
    if (e->texture == nullptr) {
        e->imageWidth = static_cast<uint16_t>(width);
        e->imageHeight = static_cast<uint16_t>(height);
        TakeTextureSize(e, width, height);
    } else if (mipSetting != 0) {
        Graphics::RequestMipmaps(e->texture);
    }
}

int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha) {
    if (width <= 0 || height <= 0 || alpha == nullptr) return -1;
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    auto* words = static_cast<uint32_t*>(MemoryManager::Alloc(count * 4, __FILE__, __LINE__, false));
    if (words == nullptr) return -1;
    // White pixels that carry the coverage in the top byte: 0x80 becomes 0x80FFFFFF.
    for (uint64_t i = 0; i < count; ++i) words[i] = static_cast<uint32_t>(alpha[i]) << 24 | 0xFFFFFFu;
    const int id = GR_Texture_CreateTarget(width, height, false, false, 6);
    bool copied = false;
    if (id >= 0) {
        TexturePage* e = GR_Texture_Get(id, false, true, true, true);
        copied = e != nullptr && e->texture != nullptr &&
                 Graphics::CopySurface(e->texture, 0, width, height, words, static_cast<int>(count * 4), 6);
    }
    MemoryManager::Free(words);
    // The new slot is given back on any failure, so the caller gets either a filled texture or -1.
    if (!copied) {
        if (id >= 0) GR_Texture_Free(id);
        return -1;
    }
    return id;
}

// Tries in order: the page itself, the entry's own texture even though loading reported failure,
// then a substitute. Null means a dead id or no substitute, so callers must test the result, and
// those that write must also test OwnsTexture.
TexturePage* GR_Texture_Get(int id, bool existsIsEnough, bool force, bool noQueue, bool wholeGroup) {
    if (!ValidId(id) || !g_Textures[id]->exists) return nullptr;
    TexturePage* e = g_Textures[id];
    if (GR_Texture_EnsureLoaded(id, existsIsEnough, force, noQueue, wholeGroup)) return e;
    if (OwnsTexture(e)) {
        g_RunnerConsole->Output("State error for texture %d\n", id);
        return e;
    }
    GraphicsTexture* substitute = FindSubstitute();
    if (substitute == nullptr) return nullptr;
    // Marked as borrowed so that the entry never frees it and ForgetBorrowers can find it when the
    // lender's texture goes.
    e->texture = substitute;
    e->usesPlaceholder = 1;
    return e;
}

// A plain lookup that neither loads a page nor lends a substitute.
TexturePage* GR_Texture_GetEntry(int id) { return ValidId(id) && g_Textures[id]->exists ? g_Textures[id] : nullptr; }

bool GR_Texture_IsFormatSupported(int format) { return Graphics::IsFormatSupported(format); }

// Null for a borrowed substitute as well as for a dead id.
GraphicsTexture* GR_Texture_GetHandle(int id) {
    TexturePage* e = GR_Texture_GetEntry(id);
    return e != nullptr && OwnsTexture(e) ? e->texture : nullptr;
}

// The texture id a script handle designates; -1 when it names nothing. A
// TPE address inside the game data is recognised before the id test, so
// that an address whose low bits look like a small id is not misread; any
// other number is not followed as an address, since a script can pass any
// number here.
int GR_Texture_HandleId(intptr_t handle) {
    if (handle == -1) return -1;
    const auto* address = reinterpret_cast<const TPE*>(handle);
    const auto* bytes = reinterpret_cast<const uint8_t*>(address);
    // The whole record must lie inside the game data, not just its first byte, before `textureId`
    // is read.
    if (GameData_ContainsPointer(bytes) && bytes + sizeof(TPE) <= GameImageEnd) return address->textureId;
    const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(handle)));
    return GR_Texture_GetEntry(low) != nullptr ? low : -1;
}

namespace {

float UVSize(intptr_t handle, bool width) {
    const int id = GR_Texture_HandleId(handle);
    if (id < 0) return 1.0f;
    GR_Texture_EnsureLoaded(id, true, false, false, true);
    TexturePage* e = GR_Texture_Get(id, true, false, false, true);
    if (e == nullptr) return 1.0f;
    // The share of the texture that the image covers: an image 100 wide in a texture 128 wide
    // gives 100 / 128 = 0.78125.
    return width ? e->imageWidth * e->invTextureWidth : e->imageHeight * e->invTextureHeight;
}

}  // namespace

float GR_Texture_GetUVWidth(intptr_t handle) { return UVSize(handle, true); }
float GR_Texture_GetUVHeight(intptr_t handle) { return UVSize(handle, false); }

void GR_Texture_Preload(int id) {
    if (GR_Texture_EnsureLoaded(id, false, false, false, true)) GR_Texture_Get(id, false, true, false, true);
}

void GR_Texture_SetPriority(int id, float) { GR_Texture_GetEntry(id); }

// An id without a texture of its own binds null, which clears the stage.
void GR_Texture_Bind(int id) { Graphics::SetTexture(g_TextureBindStage, GR_Texture_GetHandle(id)); }

bool GR_Texture_CopyBuffer(int id, const TextureBufferBlock* block, int format) {
    TexturePage* e = GR_Texture_Get(id, false, true, true, true);
    // Refusing a borrowed texture keeps the copy from overwriting the fallback image for every
    // entry that shares it.
    if (e == nullptr || !OwnsTexture(e) || block == nullptr) return false;
    return Graphics::CopySurface(e->texture, 0, e->imageWidth, e->imageHeight, block->pixels, block->size, format);
}

void GR_Texture_Free(int id) {
    if (!ValidId(id)) return;
    TexturePage* e = g_Textures[id];
    if (OwnsTexture(e)) {
        GraphicsTexture* texture = e->texture;
        e->texture = nullptr;
        // Must come before the destruction, or other entries would keep a pointer to a texture
        // that is gone.
        ForgetBorrowers(texture);
        Graphics::DestroyTexture(texture);
    }
    TextureGroups_ClearLoaded(e->group);
    // A page from the game file keeps its id, so it can be loaded again later. Any other slot
    // becomes free for reuse.
    if (e->fileIndex == -1) e->exists = 0;
}

// Releases the entries' memory but not their textures, which must be destroyed beforehand, as
// GR_Texture_FreeAll does.
void GR_Texture_FreeTable() {
    for (int i = 0; i < g_TextureCount; ++i) MemoryManager::Free(g_Textures[i]);
    MemoryManager::Free(g_Textures);
    g_Textures = nullptr;
    g_TextureCount = g_TextureCapacity = 0;
}

void GR_Texture_FreeAll() {
    for (int i = 0; i < g_TextureCount; ++i) GR_Texture_Free(i);
    GR_Texture_FreeTable();
}

// Drops the GL side of owned textures while the entries keep their texture objects. Pinned ones
// are spared unless `all` is set.
void GR_Texture_FlushAll(bool all) {
    for (int i = 0; i < g_TextureCount; ++i) {
        TexturePage* e = g_Textures[i];
        if (e == nullptr || !OwnsTexture(e)) continue;
        if (all || !Graphics::IsTexturePinned(e->texture)) Graphics::ReleaseTextureGL(e->texture);
    }
}

void Texture_FreeAll() {
    // Groups go last, because freeing each texture still calls TextureGroups_ClearLoaded.
    GR_Texture_FreeAll();
    TextureGroups_Free();
}
