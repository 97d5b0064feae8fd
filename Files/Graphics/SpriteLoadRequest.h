#pragma once
// An asynchronous sprite load (sprite_add_ext): the file's bytes, decoded on a
// worker into a strip whose frames get tight page entries, then built into the
// sprite on the main thread by the texture load manager's update, which
// reports the outcome as an image-loaded async event (kind 60).
#include <atomic>
#include <cstdint>
#include <string>

struct TPE;

enum SpriteRequestState : int32_t {
    SPRREQ_NEW = 0,
    SPRREQ_WAITING = 1,  // the file is read and decoded by the sprite code
    SPRREQ_DECODED = 6,
    SPRREQ_BUILT = 7,
    SPRREQ_ABORTED = 8,
    SPRREQ_CANCELLED = 9,
    SPRREQ_REPORTED = 10,
    SPRREQ_FINISHED = 11,
    SPRREQ_NO_SPRITE = 12,
    SPRREQ_READ_FAILED = 13,
    SPRREQ_DECODE_FAILED = 14,
    SPRREQ_BUILD_FAILED = 15,
};

struct SpriteLoadRequest {
    SpriteLoadRequest(const char* name, int32_t spriteIndex, int32_t frames, int32_t x, int32_t y, bool prefetchPixels);
    ~SpriteLoadRequest();
    SpriteLoadRequest(const SpriteLoadRequest&) = delete;
    SpriteLoadRequest& operator=(const SpriteLoadRequest&) = delete;

    int32_t id = -1;
    int32_t sprite;
    int32_t imageCount;  // 0 when the caller gave 0 or less
    int32_t xOrigin, yOrigin;
    bool prefetch;
    std::string fileName;
    uint8_t* data = nullptr;  // the file's bytes (memory manager)
    int32_t size = 0;
    uint8_t* pixels = nullptr;  // the decoded strip (memory manager)
    int32_t width = 0, height = 0;
    int32_t httpStatus = 200;
    TPE* frames = nullptr;  // imageCount (at least 1) tight entries, copied by the sprite
    float bounds[4] = {0, 0, 0, 0};  // left, right, top, bottom
    std::atomic<int32_t> state{SPRREQ_NEW};
    bool cancel = false;
    bool abort = false;
    bool finished = false;  // the sprite was built from it
    // A skeleton's ".json" path: its texts are read, then a job worker makes
    // the model and decodes its pages, and the sprite takes the model when
    // it is built. The sprite code's load record (texts, model, pages) is
    // owned here and freed with `freeSkeleton`, except while a job holds it.
    bool skeleton = false;
    std::atomic<int32_t> pending{0};  // text reads not yet completed
    void* skeletonLoad = nullptr;
    void (*freeSkeleton)(void*) = nullptr;
    // Console text from a worker, printed by the main thread's next step.
    std::string report;
    SpriteLoadRequest* next = nullptr;
    SpriteLoadRequest* prev = nullptr;
};
