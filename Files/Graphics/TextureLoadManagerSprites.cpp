// The texture load manager's sprite queue: asynchronous sprite loads taken
// one state a frame to the sprite's build on the main thread and reported as
// image-loaded events (kind 60) with "filename", "id", "http_status" and
// "status" (0 built, -2 aborted, -3 no sprite, -4 unreadable, -5 undecodable,
// -6 not buildable).
#include "Files/Base/Console.h"
#include "Files/Graphics/SpriteLoadRequest.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/Networking/Networking.h"
#include "Files/Sprite/Sprite_LoadAsync.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Sprite/TexturePageEntry.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {

constexpr int kImageLoadedEvent = 60;

// Locks for the length of a scope, so each early return in the queue methods also unlocks. A null
// mutex makes it do nothing, which lets the queue be used while the manager's mutex is still null.
// Copying is off because a copy would unlock a second time.
class SpriteQueueLock {
public:
    explicit SpriteQueueLock(Mutex* m) : m_mutex(m) {
        if (m_mutex != nullptr) m_mutex->Lock();
    }
    ~SpriteQueueLock() {
        if (m_mutex != nullptr) m_mutex->Unlock();
    }
    SpriteQueueLock(const SpriteQueueLock&) = delete;
    SpriteQueueLock& operator=(const SpriteQueueLock&) = delete;

private:
    Mutex* m_mutex;
};

void PostImageLoaded(const SpriteLoadRequest* r, int status) {
    // Each pair is a key, a number and a text; a null text marks a numeric value, while the 0.0
    // beside the file name is only a filler.
    const int32_t map = DS_CreateMapWithPairs(4, "filename", 0.0, r->fileName.c_str(), "id",
                                              static_cast<double>(r->sprite), nullptr, "http_status",
                                              static_cast<double>(r->httpStatus), nullptr, "status",
                                              static_cast<double>(status), nullptr);
    Async_PostEvent(map, kImageLoadedEvent);
}

}  // namespace

// A negative frame count becomes 0, and a null name becomes empty text because a string cannot be
// built from null.
SpriteLoadRequest::SpriteLoadRequest(const char* name, int32_t spriteIndex, int32_t frames, int32_t x, int32_t y,
                                     bool prefetchPixels)
    : sprite(spriteIndex), imageCount(frames > 0 ? frames : 0), xOrigin(x), yOrigin(y), prefetch(prefetchPixels),
      fileName(name != nullptr ? name : "") {}

// The request owns these buffers, so code that keeps one of them must clear the field first or it
// is freed twice. The skeleton goes through its own callback and is freed only when both pointers
// are set.
SpriteLoadRequest::~SpriteLoadRequest() {
    MemoryManager::Free(data);
    MemoryManager::Free(pixels);
    MemoryManager::Free(frames);
    if (skeletonLoad != nullptr && freeSkeleton != nullptr) freeSkeleton(skeletonLoad);
}

int TextureLoadManager::NextSpriteRequestId() {
    const int id = spriteIds;
    spriteIds = id + 1 < 0 ? 0 : id + 1;
    return id;
}

void TextureLoadManager::Append(SpriteLoadRequest* r) {
    r->prev = spriteTail;
    r->next = nullptr;
    (spriteTail != nullptr ? spriteTail->next : spriteHead) = r;
    spriteTail = r;
    ++spriteCount;
}

void TextureLoadManager::Remove(SpriteLoadRequest* r) {
    (r->prev != nullptr ? r->prev->next : spriteHead) = r->next;
    (r->next != nullptr ? r->next->prev : spriteTail) = r->prev;
    r->next = r->prev = nullptr;
    --spriteCount;
}

// Takes no lock, unlike RequestIdForSprite. The pointer stays valid only while the caller holds
// the mutex, since UpdateSprites deletes finished requests under it.
SpriteLoadRequest* TextureLoadManager::FindSpriteRequest(int requestId) {
    for (SpriteLoadRequest* r = spriteHead; r != nullptr; r = r->next)
        if (r->id == requestId) return r;
    return nullptr;
}

int TextureLoadManager::RequestIdForSprite(int spriteIndex) {
    SpriteQueueLock lock(mutex);
    for (SpriteLoadRequest* r = spriteHead; r != nullptr; r = r->next)
        if (r->sprite == spriteIndex) return r->id;
    return -1;
}

void TextureLoadManager::CancelSpriteRequests(int spriteIndex) {
    SpriteQueueLock lock(mutex);
    // Only a mark: it is read when the request is in SPRREQ_DECODED, so a request already past
    // that state still reports its result. If abort is set too, cancel wins because it is tested
    // first.
    for (SpriteLoadRequest* r = spriteHead; r != nullptr; r = r->next)
        if (r->sprite == spriteIndex) r->cancel = true;
}

void TextureLoadManager::AbortSpriteRequests(int spriteIndex) {
    SpriteQueueLock lock(mutex);
    for (SpriteLoadRequest* r = spriteHead; r != nullptr; r = r->next)
        if (r->sprite == spriteIndex) r->abort = true;
}

bool TextureLoadManager::ProcessSpriteRequest(SpriteLoadRequest* r, bool step) {
    SpriteQueueLock lock(mutex);
    if (!r->report.empty()) {
        // Printed before the state is looked at, so the text comes ahead of an event posted by
        // this call. Clearing it keeps the next step from printing it again.
        g_RunnerConsole->Output("%s", r->report.c_str());
        r->report.clear();
    }
    for (;;) {
        const int32_t state = r->state.load();
        switch (state) {
            case SPRREQ_NEW:
                r->id = NextSpriteRequestId();
                r->state.store(SPRREQ_WAITING);
                Append(r);
                return true;
            // Returns even when step is false. Looping here would spin with the mutex held, and a
            // worker needs that mutex to store its result.
            case SPRREQ_WAITING: return true;
            case SPRREQ_DECODED:
                // The sprite is looked up only now because it may have been deleted while the
                // request waited.
                if (r->cancel) r->state.store(SPRREQ_CANCELLED);
                else if (r->abort) r->state.store(SPRREQ_ABORTED);
                else if (Sprite_Get(r->sprite) == nullptr) r->state.store(SPRREQ_NO_SPRITE);
                else r->state.store(Sprite_FinishAsyncLoad(Sprite_Get(r->sprite), r) ? SPRREQ_BUILT : SPRREQ_BUILD_FAILED);
                break;
            case SPRREQ_BUILT:
                PostImageLoaded(r, 0);
                r->finished = true;
                r->state.store(SPRREQ_FINISHED);
                break;
            case SPRREQ_ABORTED:
                PostImageLoaded(r, -2);
                r->state.store(SPRREQ_FINISHED);
                break;
            case SPRREQ_CANCELLED:
            case SPRREQ_REPORTED: r->state.store(SPRREQ_FINISHED); break;
            case SPRREQ_NO_SPRITE:
            case SPRREQ_READ_FAILED:
            case SPRREQ_DECODE_FAILED:
            case SPRREQ_BUILD_FAILED:
                // Needs the four failure states to be consecutive and in this order.
                // SPRREQ_READ_FAILED is one above SPRREQ_NO_SPRITE, so it gives -3 - 1 = -4.
                PostImageLoaded(r, -3 - (state - SPRREQ_NO_SPRITE));
                r->state.store(SPRREQ_REPORTED);
                break;
            default: return true;
        }
        if (step || r->state.load() == SPRREQ_FINISHED) return true;
    }
}

// The lock is still held when ProcessSpriteRequest takes it again, so the mutex must let one
// thread lock it twice. A finished request is deleted one update after it finishes: a decoded one
// is built in the first update, reported in the second and deleted in the third.
void TextureLoadManager::UpdateSprites() {
    SpriteQueueLock lock(mutex);
    for (SpriteLoadRequest* r = spriteHead; r != nullptr;) {
        // Read before the request can be deleted below.
        SpriteLoadRequest* next = r->next;
        if (r->state.load() == SPRREQ_FINISHED) {
            Remove(r);
            delete r;
        } else {
            ProcessSpriteRequest(r, true);
        }
        r = next;
    }
}

// Drops the requests in whatever state they are, without posting events for them. Remove moves the
// head on, which ends the loop.
void TextureLoadManager::DeleteSpriteRequests() {
    while (spriteHead != nullptr) {
        SpriteLoadRequest* r = spriteHead;
        Remove(r);
        delete r;
    }
}
