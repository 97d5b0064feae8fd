// Asynchronous sprite loads: the file read at once, its image decoded on a
// worker, each frame's tight box found there, the sprite built on the main
// thread by the texture load manager. A skeleton's ".json" path has its texts
// read at once, its model and pages made by a job worker, and its page
// textures made on the main thread when the sprite takes the model.
#include "Files/Sprite/Sprite_LoadAsync.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Animation/SkeletonModel.h"
#include "Files/Base/Console.h"
#include "Files/Graphics/GR_Texture.h"
#include "Files/Graphics/SpriteLoadRequest.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/LoadSaveFOpen.h"
#include "Files/Networking/Networking.h"
#include "Files/Platform/ImageDecodeJobs.h"
#include "Files/Platform/ImageFormat.h"
#include "Files/Sprite/Sprite_AddUrl.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/SpriteChangeHook.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {

constexpr int kAsyncTextureFormat = 6;

void PostLoadFailure(const char* path, int status) {
    const int32_t map = DS_CreateMapWithPairs(4, "filename", 0.0, path, "id", -1.0, nullptr, "http_status", 0.0,
                                              nullptr, "status", static_cast<double>(status), nullptr);
    Async_PostEvent(map, kImageLoadedKind);
}

// Each frame's tight box of visible pixels as a page entry on the strip, and
// the union of the boxes in frame coordinates (frames without a visible
// pixel are left out; none at all gives an all-zero box).
TPE* TightFrames(const uint8_t* pixels, int width, int height, int frames, float bounds[4]) {
    auto* entries = static_cast<TPE*>(
        MemoryManager::Alloc(sizeof(TPE) * static_cast<uint64_t>(frames), __FILE__, __LINE__, true));
    if (entries == nullptr) return nullptr;
    const int m = width / frames;
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int i = 0; i < frames; ++i) {
        int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = pixels + (static_cast<size_t>(y) * width + static_cast<size_t>(i) * m) * 4;
            for (int x = 0; x < m; ++x) {
                if (row[x * 4 + 3] == 0) continue;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
        TPE& e = entries[i];
        e.untrimmedWidth = static_cast<uint16_t>(m);
        e.untrimmedHeight = static_cast<uint16_t>(height);
        if (maxX < 0) {
            // Nothing visible: one transparent pixel of the frame stands in,
            // so the entry stays on the page and draws nothing.
            e.x = static_cast<uint16_t>(i * m);
            e.width = e.height = e.cropWidth = e.cropHeight = 1;
            continue;
        }
        e.x = static_cast<uint16_t>(i * m + minX);
        e.y = static_cast<uint16_t>(minY);
        e.width = e.cropWidth = static_cast<uint16_t>(maxX - minX + 1);
        e.height = e.cropHeight = static_cast<uint16_t>(maxY - minY + 1);
        e.xOffset = static_cast<uint16_t>(minX);
        e.yOffset = static_cast<uint16_t>(minY);
        left = std::min(left, minX), right = std::max(right, maxX);
        top = std::min(top, minY), bottom = std::max(bottom, maxY);
    }
    const bool any = right >= 0;
    bounds[0] = any ? static_cast<float>(left) : 0;
    bounds[1] = any ? static_cast<float>(right) : 0;
    bounds[2] = any ? static_cast<float>(top) : 0;
    bounds[3] = any ? static_cast<float>(bottom) : 0;
    return entries;
}

// On a decode worker: the frames are measured and handed to the request, when
// it is still queued.
void OnImageDecoded(unsigned char* pixels, int width, int height, void* user) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(user));
    Mutex* mutex = g_TextureLoadManager != nullptr ? g_TextureLoadManager->RequestMutex() : nullptr;
    if (mutex != nullptr) mutex->Lock();
    SpriteLoadRequest* r = g_TextureLoadManager != nullptr ? g_TextureLoadManager->FindSpriteRequest(id) : nullptr;
    const int frames = r != nullptr ? std::max(r->imageCount, 1) : 1;
    if (r != nullptr && (pixels == nullptr || width / frames < 1 || height < 1)) {
        r->state.store(SPRREQ_DECODE_FAILED);
    } else if (r != nullptr) {
        r->frames = TightFrames(pixels, width, height, frames, r->bounds);
        r->pixels = pixels;
        r->width = width;
        r->height = height;
        pixels = nullptr;
        r->state.store(r->frames != nullptr ? SPRREQ_DECODED : SPRREQ_DECODE_FAILED);
    }
    if (mutex != nullptr) mutex->Unlock();
    MemoryManager::Free(pixels);
}

// Starts the decode job the first bytes ask for; false when none can start.
bool StartDecode(SpriteLoadRequest* r) {
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(r->id));
    switch (ImageFormat_Sniff(r->data, r->size)) {
        case IMAGE_FORMAT_GIF:
            if (DecodeGIFAsync(r->data, r->size, OnImageDecoded, user, -1, false)) return true;
            g_RunnerConsole->Output("sprite_add_ext() - couldn't decompress GIF\n");
            return false;
        case IMAGE_FORMAT_PNG:
            if (DecodePNGAsync(r->data, r->size, OnImageDecoded, user, -1, false)) return true;
            g_RunnerConsole->Output("sprite_add_ext() - couldn't decompress PNG\n");
            return false;
        case IMAGE_FORMAT_QOIF:
            if (DecodeQOIFAsync(r->data, r->size, OnImageDecoded, user, -1, false)) return true;
            g_RunnerConsole->Output("sprite_add_ext() - couldn't decompress QIOF\n");
            return false;
        case IMAGE_FORMAT_JPEG:
            if (DecodeJPEGAsync(r->data, r->size, OnImageDecoded, user, -1, false)) return true;
            g_RunnerConsole->Output("sprite_add_ext() - couldn't decompress JPEG\n");
            return false;
        default: return false;
    }
}

// The download of a URL request is done (in the async pass): a 200 response
// with a body, for a sprite still there, goes to its decode; anything else
// fails the request, which reports it with the response's status.
int OnHttpDone(HTTP_REQ_CONTEXT* request, void* holder, int32_t*) {
    const int id = *static_cast<const int32_t*>(holder);
    Mutex* mutex = g_TextureLoadManager != nullptr ? g_TextureLoadManager->RequestMutex() : nullptr;
    if (mutex != nullptr) mutex->Lock();
    SpriteLoadRequest* r = g_TextureLoadManager != nullptr ? g_TextureLoadManager->FindSpriteRequest(id) : nullptr;
    const int64_t length =
        request->m_pData != nullptr ? std::min<int64_t>(request->m_BytesReceived, request->m_DataLength) : 0;
    if (r != nullptr) {
        r->httpStatus = request->m_Status;
        auto* copy = request->m_Status == 200 && length > 0 && Sprite_Get(r->sprite) != nullptr
                         ? static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(length), __FILE__, __LINE__, false))
                         : nullptr;
        if (copy == nullptr) {
            r->state.store(SPRREQ_READ_FAILED);
        } else {
            std::memcpy(copy, request->m_pData, static_cast<size_t>(length));
            r->data = copy;
            r->size = static_cast<int32_t>(length);
            if (!StartDecode(r)) r->state.store(SPRREQ_DECODE_FAILED);
        }
    }
    if (mutex != nullptr) mutex->Unlock();
    return -1;  // the request's own report follows from the sprite queue
}

void OnHttpCleanup(HTTP_REQ_CONTEXT* request) {
    delete static_cast<int32_t*>(request->m_pUserData);
    request->m_pUserData = nullptr;
}

// A skeleton request's load: its two texts as read, then the model and its
// decoded pages, which a job worker makes from them.
struct SkeletonLoadRecord {
    std::string directory;
    uint8_t* atlasText = nullptr;  // memory manager
    uint32_t atlasSize = 0;
    uint8_t* jsonText = nullptr;
    uint32_t jsonSize = 0;
    CSkeletonModel* model = nullptr;
    std::vector<SkeletonPageImage> pages;

    SkeletonLoadRecord() = default;
    SkeletonLoadRecord(const SkeletonLoadRecord&) = delete;
    SkeletonLoadRecord& operator=(const SkeletonLoadRecord&) = delete;
    ~SkeletonLoadRecord() {
        MemoryManager::Free(atlasText);
        MemoryManager::Free(jsonText);
        delete model;
    }
};

void FreeSkeletonLoad(void* record) { delete static_cast<SkeletonLoadRecord*>(record); }

void* SkeletonRequestArgument(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

Mutex* SkeletonRequestMutex() { return g_TextureLoadManager != nullptr ? g_TextureLoadManager->RequestMutex() : nullptr; }

// A text's read is done: the bytes become the request's (when it is still
// queued and they are not empty) and one read fewer is pending.
void OnSkeletonTextLoaded(uint8_t* bytes, uint32_t size, int id, bool atlas) {
    Mutex* mutex = SkeletonRequestMutex();
    if (mutex != nullptr) mutex->Lock();
    SpriteLoadRequest* r = g_TextureLoadManager != nullptr ? g_TextureLoadManager->FindSpriteRequest(id) : nullptr;
    auto* load = r != nullptr ? static_cast<SkeletonLoadRecord*>(r->skeletonLoad) : nullptr;
    if (load != nullptr && bytes != nullptr && size > 0) {
        (atlas ? load->atlasText : load->jsonText) = bytes;
        (atlas ? load->atlasSize : load->jsonSize) = size;
        bytes = nullptr;
    }
    if (r != nullptr) r->pending.fetch_sub(1);
    if (mutex != nullptr) mutex->Unlock();
    MemoryManager::Free(bytes);
}

void SpriteLoad_OnAtlasLoaded(void* bytes, uint32_t size, void* user) {
    OnSkeletonTextLoaded(static_cast<uint8_t*>(bytes), size, static_cast<int>(reinterpret_cast<intptr_t>(user)), true);
}

void SpriteLoad_OnSkeletonJsonLoaded(void* bytes, uint32_t size, void* user) {
    OnSkeletonTextLoaded(static_cast<uint8_t*>(bytes), size, static_cast<int>(reinterpret_cast<intptr_t>(user)), false);
}

// A job dropped unrun holds nothing: the load stays with its request.
void SpriteLoad_DropSkeletonJob(void*) {}

int SpriteLoad_FinishSkeletonJob(void* argument);

bool QueueFinishSkeletonJob(int id) {
    return g_JobManager != nullptr &&
           g_JobManager->AddJob(SpriteLoad_FinishSkeletonJob, SpriteLoad_DropSkeletonJob, SkeletonRequestArgument(id), -1,
                                nullptr, 0, false) >= 0;
}

// On a job worker: once both reads are done, the model is read from the
// texts and its pages decoded, away from the request (which the main thread
// may delete meanwhile: the load is then freed here), and handed back for
// the main thread to make the page textures and give the sprite the model.
// Missing texts or a model that does not read fail the request (13).
int SpriteLoad_FinishSkeletonJob(void* argument) {
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    Mutex* mutex = SkeletonRequestMutex();
    if (mutex == nullptr) return 0;
    mutex->Lock();
    SpriteLoadRequest* r = g_TextureLoadManager->FindSpriteRequest(id);
    if (r == nullptr) {
        mutex->Unlock();
        return 0;
    }
    if (r->pending.load() > 0) {
        // Reads still under way: the job looks again later, or, when it
        // cannot be queued again, the load fails rather than waiting forever.
        const bool queued = QueueFinishSkeletonJob(id);
        if (!queued) r->state.store(SPRREQ_READ_FAILED);
        mutex->Unlock();
        return 0;
    }
    auto* load = static_cast<SkeletonLoadRecord*>(r->skeletonLoad);
    r->skeletonLoad = nullptr;
    mutex->Unlock();
    bool read = false;
    std::string notes, error;
    if (load != nullptr && load->atlasText != nullptr && load->jsonText != nullptr) {
        load->model = new CSkeletonModel();
        read = load->model->ReadAtlasText(load->atlasText, load->atlasSize, load->directory, load->pages, notes, error) &&
               load->model->ReadSkeletonText(load->jsonText, load->jsonSize, notes, error);
        if (!read) notes += "Error: " + error + "\n";
    }
    mutex->Lock();
    r = g_TextureLoadManager->FindSpriteRequest(id);
    if (r != nullptr) {
        r->skeletonLoad = load;
        load = nullptr;
        r->report += notes;
        r->state.store(read ? SPRREQ_DECODED : SPRREQ_READ_FAILED);
    }
    mutex->Unlock();
    delete load;
    return 0;
}

// A skeleton's request: each text is read from the save area at once, or
// from the bundle by its reader, or counted as missing; a job then makes the
// model from them.
int32_t AddSkeletonRequest(const char* path, int32_t index, int32_t frames, int32_t xOrigin, int32_t yOrigin,
                           bool prefetch) {
    auto* r = new SpriteLoadRequest(path, index, frames, xOrigin, yOrigin, prefetch);
    r->skeleton = true;
    auto* load = new SkeletonLoadRecord();
    std::string base;
    Skeleton_SplitPath(path, load->directory, base);
    r->skeletonLoad = load;
    r->freeSkeleton = FreeSkeletonLoad;
    r->pending.store(2);
    g_TextureLoadManager->ProcessSpriteRequest(r, true);
    const int id = r->id;
    const std::string files[2] = {load->directory + base + ".atlas", load->directory + base + ".json"};
    const LoadSaveBundleCallback completions[2] = {SpriteLoad_OnAtlasLoaded, SpriteLoad_OnSkeletonJsonLoaded};
    for (int i = 0; i < 2; ++i) {
        const char* file = files[i].c_str();
        if (LoadSave_SaveFileExists(file)) {
            uint32_t size = 0;
            uint8_t* bytes = LoadSave_ReadSaveFile(file, &size);
            completions[i](bytes, size, SkeletonRequestArgument(id));
        } else if (!LoadSave_BundleFileExists(file) || !LoadSave_ProcessBundleFile(file, completions[i], SkeletonRequestArgument(id))) {
            OnSkeletonTextLoaded(nullptr, 0, id, i == 0);
        }
    }
    // Without a job system the job runs here.
    if (!QueueFinishSkeletonJob(id)) SpriteLoad_FinishSkeletonJob(SkeletonRequestArgument(id));
    return index;
}

}  // namespace

int32_t Sprite_AddExt(const char* path, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch) {
    if (path == nullptr || g_TextureLoadManager == nullptr) return -1;
    if (Sprite_IsUrl(path)) {
        const int32_t index = Sprite_New();
        if (index < 0) return -1;
        auto* r = new SpriteLoadRequest(path, index, frames, xOrigin, yOrigin, prefetch);
        g_TextureLoadManager->ProcessSpriteRequest(r, true);
        Http_Get(path, OnHttpDone, OnHttpCleanup, new int32_t(r->id), Http_GetConnectTimeout());
        return index;
    }
    if (!File_Exists(path)) {
        PostLoadFailure(path, -3);
        return -1;
    }
    const int32_t index = Sprite_New();
    if (index < 0) return -1;
    // A vector sprite file has nothing to decode: it is read at once and
    // no event follows its success.
    if (Sprite_IsVectorFileName(path)) {
        if (Sprite_Get(index)->LoadVectorFile(path, xOrigin, yOrigin)) return index;
        PostLoadFailure(path, -4);
        Sprite_GiveUpNew(index);
        return -1;
    }
    if (Sprite_IsSkeletonFileName(path)) return AddSkeletonRequest(path, index, frames, xOrigin, yOrigin, prefetch);
    uint32_t length = 0;
    uint8_t* bytes = LoadSave_SaveFileExists(path) ? LoadSave_ReadSaveFile(path, &length)
                                                   : LoadSave_ReadBundleFile(path, &length);
    auto* r = new SpriteLoadRequest(path, index, frames, xOrigin, yOrigin, prefetch);
    g_TextureLoadManager->ProcessSpriteRequest(r, true);
    Mutex* mutex = g_TextureLoadManager->RequestMutex();
    if (mutex != nullptr) mutex->Lock();
    if (bytes == nullptr || length == 0) {
        MemoryManager::Free(bytes);
        r->state.store(SPRREQ_READ_FAILED);
    } else {
        r->data = bytes;
        r->size = static_cast<int32_t>(length);
        if (!StartDecode(r)) r->state.store(SPRREQ_DECODE_FAILED);
    }
    if (mutex != nullptr) mutex->Unlock();
    return index;
}

bool Sprite_FinishAsyncLoad(CSprite* sprite, SpriteLoadRequest* r) {
    if (r->skeleton) {
        // The worker's model gets its page textures here, on the main
        // thread, and goes to the sprite.
        auto* load = static_cast<SkeletonLoadRecord*>(r->skeletonLoad);
        if (load == nullptr || load->model == nullptr || !load->model->IsValid()) return false;
        load->model->CreatePageTextures(load->pages);
        load->model->NewGeneration();
        sprite->AdoptSkeletonModel(load->model);
        load->model = nullptr;
        Sprite_InstancesDirty(sprite->index);
        return true;
    }
    const int32_t keepIndex = sprite->index;
    const char* keepName = sprite->name;
    sprite->Clear();
    sprite->index = keepIndex;
    sprite->name = keepName;
    const int32_t frames = std::max(r->imageCount, 1);
    const int textureId = GR_Texture_CreateFromData(r->width, r->height, r->pixels, r->width * r->height * 4,
                                                    kAsyncTextureFormat, 0);
    if (textureId < 0) return false;
    sprite->transparent = false;
    sprite->smooth = false;
    sprite->frameCount = frames;
    sprite->width = r->width / frames;
    sprite->height = r->height;
    sprite->bboxMode = 0;
    sprite->preload = true;
    sprite->collisionKind = COLLISION_BBOX;
    sprite->xOrigin = r->xOrigin;
    sprite->yOrigin = r->yOrigin;
    sprite->ownTextures.assign(1, textureId);
    sprite->pageEntries =
        static_cast<TPE**>(MemoryManager::Alloc(sizeof(TPE*) * static_cast<uint64_t>(frames), __FILE__, __LINE__, true));
    if (sprite->pageEntries == nullptr) return false;
    // Every entry is its own block, as the sprite frees its entries one by
    // one: the request's array is copied out.
    for (int32_t i = 0; i < frames; ++i) {
        auto* e = static_cast<TPE*>(MemoryManager::Alloc(sizeof(TPE), __FILE__, __LINE__, false));
        if (e == nullptr) break;
        *e = r->frames[i];
        e->textureId = static_cast<int16_t>(textureId);
        sprite->pageEntries[i] = e;
        sprite->ownPageEntryCount = i + 1;
    }
    sprite->ownsPageEntries = true;
    sprite->GetMaxRadius();
    sprite->bbox = SpriteRect{r->bounds[0], r->bounds[2], r->bounds[1], r->bounds[3]};
    Sprite_InstancesDirty(sprite->index);
    return true;
}
