// Async events posted by the runner itself: a finished request appended at
// the tail of the request list, so the next async pass delivers events in
// the order they were posted, with the map as async_load (the pass destroys
// the map once the event has run).
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Platform/Mutex.h"

namespace {

int DeliverPosted(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncMapIndex);

// The record carries its event, so a request dropped unsent frees nothing more.
class PostedEvent : public HTTP_REQ_CONTEXT {
public:
    PostedEvent(int32_t map, int32_t kind, int32_t buffer = -1)
        : HTTP_REQ_CONTEXT(nullptr, 0, DeliverPosted, nullptr, nullptr, true), m_map(map), m_kind(kind),
          m_buffer(buffer), m_bufferObject(Buffer_Get(buffer)) {}
    // The attached buffer goes with the record, unless the script freed it
    // and its slot now holds another buffer.
    ~PostedEvent() override {
        if (m_bufferObject && Buffer_Get(m_buffer) == m_bufferObject) Buffer_Free(m_buffer);
    }
    int32_t m_map;
    int32_t m_kind;
    int32_t m_buffer;
    IBuffer* m_bufferObject;
};

int DeliverPosted(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncMapIndex) {
    const auto* posted = static_cast<const PostedEvent*>(request);
    *asyncMapIndex = posted->m_map;
    return posted->m_kind;
}

}  // namespace

void Async_PostEvent(int mapIndex, int eventKind) { Async_PostEventWithBuffer(mapIndex, eventKind, -1); }

void Async_PostEventWithBuffer(int mapIndex, int eventKind, int bufferIndex) {
    auto* request = new PostedEvent(mapIndex, eventKind, bufferIndex);
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    request->m_State = HTTP_STATE_DONE;
    mutex->Unlock();
}

// A callback record goes first: the next pass runs it before the events
// already waiting.
void Async_PostCallback(HttpProcessCallback process, void* userData) {
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, process, nullptr, userData, false);
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    request->m_State = HTTP_STATE_DONE;
    mutex->Unlock();
}
