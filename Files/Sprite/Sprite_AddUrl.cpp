// Sprites downloaded from http(s) URLs by sprite_add and sprite_replace: the
// slot exists from the call on and is filled when the download completes,
// in the async pass, which then delivers the image-loaded event (60).
#include "Files/Sprite/Sprite_AddUrl.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Networking/Networking.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteChangeHook.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSTables.h"

namespace {

constexpr int32_t kFlagCollision = 1, kFlagRemoveBackground = 2, kFlagSmooth = 4, kFlagExtra = 8;
// The flag bits native code hands Sprite_AddAsyncSlot.
constexpr int32_t kAsyncFlagRemoveBackground = 1, kAsyncFlagSmooth = 2;

// What the downloaded image is to be made into: the user data of the GET.
struct SpriteAddRecord {
    int32_t index;
    int32_t frames;
    int32_t xOrigin;
    int32_t yOrigin;
    int32_t flags;  // collision kind + 2 remove background + 4 smooth + 8 extra
};

SpriteLoadOptions OptionsOf(const SpriteAddRecord& record) {
    SpriteLoadOptions options;
    options.frames = record.frames;
    options.collisionKind = record.flags & kFlagCollision;
    options.removeBackground = (record.flags & kFlagRemoveBackground) != 0;
    options.smooth = (record.flags & kFlagSmooth) != 0;
    options.xOrigin = record.xOrigin;
    options.yOrigin = record.yOrigin;
    options.keepAlpha = !options.removeBackground;
    return options;
}

size_t BodyLength(const HTTP_REQ_CONTEXT* request) {
    if (request->m_pData == nullptr || request->m_BytesReceived <= 0) return 0;
    return static_cast<size_t>(std::min<int64_t>(request->m_BytesReceived, request->m_DataLength));
}

}  // namespace

bool Sprite_IsUrl(const char* path) {
    return path != nullptr && (std::strncmp(path, "http://", 7) == 0 || std::strncmp(path, "https://", 8) == 0);
}

void Sprite_StartUrlAdd(int32_t index, const char* url, const SpriteLoadOptions& options, bool extraFlag,
                        bool placeholderOnFailure) {
    const int32_t flags = (options.collisionKind != 0 ? kFlagCollision : 0) |
                          (options.removeBackground ? kFlagRemoveBackground : 0) |
                          (options.smooth ? kFlagSmooth : 0) | (extraFlag ? kFlagExtra : 0);
    auto* record = new SpriteAddRecord{index, options.frames, options.xOrigin, options.yOrigin, flags};
    Http_Get(url, placeholderOnFailure ? Sprite_Add_HttpCallbackOrPlaceholder : Sprite_Add_HttpCallback,
             Sprite_Add_HttpCleanup, record, Http_GetConnectTimeout());
}

int Sprite_Add_HttpCallback(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap) {
    const auto* record = static_cast<const SpriteAddRecord*>(userData);
    const char* url = request->m_pURL != nullptr ? request->m_pURL : "";
    const size_t length = BodyLength(request);
    CSprite* sprite = Sprite_Get(record->index);
    // Only a sprite that was built reports success: an error page or a body
    // that is no image is a failed load, as an empty body is.
    bool built = false;
    if (request->m_Status == 200 && length > 0 && sprite != nullptr) {
        built = sprite->LoadFromImageBytes(request->m_pData, length, OptionsOf(*record));
        if (!built) g_RunnerConsole->Output("Failed to decode data in Sprite_Add %s\n", url);
        Sprite_InstancesDirty(record->index);
    }
    *asyncMap = DS_CreateMapWithPairs(4, "filename", 0.0, url, "id", static_cast<double>(record->index), nullptr,
                                      "http_status", static_cast<double>(request->m_Status), nullptr, "status",
                                      built ? 0.0 : -1.0, nullptr);
    return kImageLoadedKind;
}

int Sprite_Add_HttpCallbackOrPlaceholder(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap) {
    if (request->m_Status == 200) return Sprite_Add_HttpCallback(request, userData, asyncMap);
    Sprite_MakePlaceholder(static_cast<const SpriteAddRecord*>(userData)->index);
    return kImageLoadedKind;
}

void Sprite_Add_HttpCleanup(HTTP_REQ_CONTEXT* request) {
    delete static_cast<SpriteAddRecord*>(request->m_pUserData);
    request->m_pUserData = nullptr;
}

void* Sprite_AddAsyncSlot(int32_t* index, int32_t xOrigin, int32_t yOrigin, int32_t frames, int32_t flags) {
    const int32_t slot = Sprite_New();
    if (index != nullptr) *index = slot;
    const int32_t recordFlags = ((flags & kAsyncFlagRemoveBackground) ? kFlagRemoveBackground : 0) |
                                ((flags & kAsyncFlagSmooth) ? kFlagSmooth : 0);
    return new SpriteAddRecord{slot, frames, xOrigin, yOrigin, recordFlags};
}
