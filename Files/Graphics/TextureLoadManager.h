#pragma once
// The texture load manager: the single loader of external texture pages and
// of dynamic texture groups. Requests move one state a frame in Update (at
// the start of the draw pass); worker jobs decode the images, and textures
// are made and uploaded only on the main thread. The same state machines run
// to completion at once when a caller cannot wait.
#include <atomic>
#include <cstdint>

class Mutex;
struct TexturePage;
struct SpriteLoadRequest;

enum TextureRequestState : int32_t {
    TEXREQ_NEW = 0,
    TEXREQ_START = 1,
    TEXREQ_READING = 2,
    TEXREQ_READ = 3,
    TEXREQ_DECODING = 4,
    TEXREQ_MAKE_FROM_DATA = 5,
    TEXREQ_DECODED = 6,
    TEXREQ_UPLOAD = 7,
    TEXREQ_DONE = 8,
    TEXREQ_CANCELLED = 9,
    TEXREQ_FINISHED = 10,
    TEXREQ_NO_PAGE = 11,
    TEXREQ_READ_FAILED = 12,
    TEXREQ_DECODE_FAILED = 13,
};

enum GroupRequestState : int32_t {
    GROUPREQ_NEW = 0,
    GROUPREQ_WAITING = 1,
    GROUPREQ_LOADED = 2,
    GROUPREQ_CANCELLED = 3,
    GROUPREQ_FINISHED = 4,
    GROUPREQ_INVALID = 5,
    GROUPREQ_FAILED = 6,
};

// One page. The fields a worker's callback writes are atomics.
struct TextureLoadRequest {
    int32_t id;
    int32_t textureId;
    bool upload;  // resident on the GPU, not only in memory
    char* fileName;
    std::atomic<uint8_t*> data;
    std::atomic<int32_t> size;
    std::atomic<uint8_t*> pixels;
    std::atomic<int32_t> width;
    std::atomic<int32_t> height;
    int32_t format;  // -1 unknown, 1 PNG, 2 QOIF, 3 GIF, 4 JPEG, 5 ASTC
    std::atomic<int32_t> state;
    bool cancel;
    TexturePage* page;
    bool succeeded;
    TextureLoadRequest* next;
    TextureLoadRequest* prev;
};

struct TextureGroupLoadRequest {
    int32_t id;
    int32_t group;
    bool upload;
    int32_t state;
    bool cancel;
    bool succeeded;
    TextureGroupLoadRequest* next;
    TextureGroupLoadRequest* prev;
};

class TextureLoadManager {
public:
    TextureLoadManager();
    ~TextureLoadManager();
    TextureLoadManager(const TextureLoadManager&) = delete;
    TextureLoadManager& operator=(const TextureLoadManager&) = delete;

    void Init();
    // The per-frame pump: one step for each queued request; finished ones go.
    void Update();

    bool LoadGroup(int index, bool upload, bool queued);
    bool LoadGroup(const char* name, bool upload, bool queued);
    bool UnloadGroup(int index);
    bool UnloadGroup(const char* name);

    // step: one state per call (a new request is queued); else to the end.
    // True when the request ended well.
    bool ProcessTextureRequest(TextureLoadRequest* request, bool step);
    bool ProcessGroupRequest(TextureGroupLoadRequest* request, bool step);
    TextureLoadRequest* NewTextureRequest(int textureId, bool upload);
    TextureGroupLoadRequest* NewGroupRequest(int group, bool upload);
    static void DeleteTextureRequest(TextureLoadRequest* request);

    void CancelAll();
    void CancelGroupRequest(TextureGroupLoadRequest* request, bool alsoPages);
    void CancelTexture(int id, bool alsoGroup);
    void CancelGroup(int index, bool alsoPages);
    void CancelTextureRequest(TextureLoadRequest* request, bool alsoGroup);
    TextureLoadRequest* FindTextureRequest(int requestId);
    TextureGroupLoadRequest* FindGroupRequest(int requestId);
    int RequestIdForTexture(int textureId, bool uploadOnly);
    int RequestIdForGroup(int group, bool uploadOnly);

    int NextTextureRequestId();
    int NextGroupRequestId();

    // Sprite requests (TextureLoadManagerSprites.cpp). A new request (state
    // 0) is queued; the update takes each queued one a state further.
    bool ProcessSpriteRequest(SpriteLoadRequest* request, bool step);
    int NextSpriteRequestId();
    SpriteLoadRequest* FindSpriteRequest(int requestId);
    int RequestIdForSprite(int spriteIndex);
    // The requests of a sprite end silently (cancel) or with status -2 (abort).
    void CancelSpriteRequests(int spriteIndex);
    void AbortSpriteRequests(int spriteIndex);
    int QueuedSpriteRequests() const { return spriteCount; }
    // Held while a worker stores into a request.
    Mutex* RequestMutex() const { return mutex; }

    // Completions, from whichever thread finished the work.
    void OnFileRead(uint8_t* data, int size, int requestId);
    void OnImageDecoded(uint8_t* pixels, int width, int height, int requestId);

    int QueuedTextureRequests() const { return textureCount; }
    int QueuedGroupRequests() const { return groupCount; }

    bool automaticLoading = true;
    bool debugSwitch = false;
    bool queuedLoading = true;
    int32_t fallbackSprite = -1;

private:
    void Append(TextureLoadRequest* request);
    void Append(TextureGroupLoadRequest* request);
    void Remove(TextureLoadRequest* request);
    void Remove(TextureGroupLoadRequest* request);
    void StepTexture(TextureLoadRequest* request, bool step);
    void MakeTexture(TextureLoadRequest* request);
    bool StartRead(TextureLoadRequest* request, bool step);
    void CancelGroupsOfPage(const TexturePage* page);
    void Append(SpriteLoadRequest* request);
    void Remove(SpriteLoadRequest* request);
    void UpdateSprites();
    void DeleteSpriteRequests();

    TextureLoadRequest* textureHead = nullptr;
    TextureLoadRequest* textureTail = nullptr;
    int32_t textureCount = 0;
    TextureGroupLoadRequest* groupHead = nullptr;
    TextureGroupLoadRequest* groupTail = nullptr;
    int32_t groupCount = 0;
    Mutex* mutex = nullptr;
    int32_t textureIds = 0;
    int32_t groupIds = 0;
    SpriteLoadRequest* spriteHead = nullptr;
    SpriteLoadRequest* spriteTail = nullptr;
    int32_t spriteCount = 0;
    int32_t spriteIds = 0;
};

extern TextureLoadManager* g_TextureLoadManager;

// Set by texture_debug_messages: texture loads are logged above 0.
extern int32_t TextureDebugLevel;

// The texture id of the fallback sprite's first frame; -1 for none.
int TextureLoadManager_FallbackTextureId();
