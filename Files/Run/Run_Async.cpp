// The async pass: queued script callbacks are called, then finished
// asynchronous requests become async events. Each
// request's pre-step runs first (buffer saves and loads do all their file
// work there); a request found done is unlinked, its process callback builds
// the async_load map and names the event, the event is delivered, and the
// map and the record are destroyed.
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Run/Run.h"
#include "Files/Run/Run_ScriptCallbacks.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/Mutex.h"
#include <memory>

namespace {

void DestroyAsyncMap() {
    if (g_DsAsyncLoadIndex >= 0) DS_MapDestroy(g_DsAsyncLoadIndex);
    g_DsAsyncLoadIndex = -1;
}

struct MapGuard {
    MapGuard() = default;
    ~MapGuard() { DestroyAsyncMap(); }
    MapGuard(const MapGuard&) = delete;
    MapGuard& operator=(const MapGuard&) = delete;
};

// Holds "HttpMutex" and then the ds mutex, released on every way out (a
// handler's script exception goes on to the frame).
class AsyncPassLocks {
public:
    AsyncPassLocks() {
        Http_RequestMutex()->Lock();
        DS_Lock();
    }
    ~AsyncPassLocks() {
        DS_Unlock();
        Http_RequestMutex()->Unlock();
    }
    AsyncPassLocks(const AsyncPassLocks&) = delete;
    AsyncPassLocks& operator=(const AsyncPassLocks&) = delete;
};

// Delivers a progress event (62) for a transfer still running.
void DeliverProgress(HTTP_REQ_CONTEXT* request) {
    g_DsAsyncLoadIndex = DS_CreateMapWithPairs(5, "id", static_cast<double>(request->m_Id), nullptr, "status", 1.0, nullptr,
                                            "url", 0.0, request->m_pURL != nullptr ? request->m_pURL : "",
                                            "contentLength", static_cast<double>(request->m_ExpectedSize), nullptr,
                                            "sizeDownloaded", static_cast<double>(request->m_BytesReceived), nullptr);
    Run_PerformAsync(62);
    DestroyAsyncMap();
}

}  // namespace

int32_t Run_AsyncLoadMap() { return g_DsAsyncLoadIndex; }

void Run_ProcessAsync() {
    // A transfer that ends now delivers its event in this pass.
    Http_Poll();
    AsyncPassLocks locks;
    // Calls queued since the last pass (the overlay's buttons) come first.
    Run_RunQueuedScriptCallbacks();
    HTTP_REQ_CONTEXT*& head = Http_RequestListHead();
    HTTP_REQ_CONTEXT* previous = nullptr;
    for (HTTP_REQ_CONTEXT* request = head; request != nullptr;) {
        if (!request->m_Active) {
            previous = request;
            request = request->m_pNext;
            continue;
        }
        if (request->m_pPreStep != nullptr) request->m_pPreStep(request);
        if (request->m_State == HTTP_STATE_DONE) {
            Http_UnlinkRequest(previous, request);
            // Unlinked, the record is this pass's to delete, also when a
            // handler's exception leaves the pass.
            std::unique_ptr<HTTP_REQ_CONTEXT> done(request);
            g_DsAsyncLoadIndex = -1;
            {
                MapGuard map;
                if (request->m_pProcess != nullptr) {
                    const int kind = request->m_pProcess(request, request->m_pUserData, &g_DsAsyncLoadIndex);
                    if (kind >= 60) Run_PerformAsync(kind);
                }
            }
            if (request->m_pCleanup != nullptr) request->m_pCleanup(request);
            // A handler may have queued or finished other requests: start over.
            previous = nullptr;
            request = head;
            continue;
        }
        if (request->m_State == HTTP_STATE_IN_PROGRESS && request->m_pProcess != nullptr) DeliverProgress(request);
        previous = request;
        request = request->m_pNext;
    }
}
