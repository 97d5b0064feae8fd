#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {

HTTP_REQ_CONTEXT* g_RequestHead = nullptr;
int32_t g_NextRequestId = 0;

}  // namespace

Mutex* Http_RequestMutex() {
    static Mutex* mutex = new Mutex("HttpMutex");
    return mutex;
}

HTTP_REQ_CONTEXT*& Http_RequestListHead() { return g_RequestHead; }

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int bufferLength, HttpProcessCallback process,
                                   HttpCleanupCallback cleanup, void* userData, bool appendAtTail)
    : m_pNext(nullptr), m_pUserData(userData), m_pURL(MemoryManager_StrDup(url)),
      m_pData(nullptr), m_DataLength(0), m_pProcess(process), m_pCleanup(cleanup), m_pPreStep(nullptr),
      m_Active(true), m_State(HTTP_STATE_NEW), m_Id(0), m_Status(200), m_BytesReceived(0), m_ExpectedSize(0) {
    if (bufferLength > 0) {
        m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bufferLength), __FILE__, __LINE__, true));
        if (m_pData != nullptr) m_DataLength = bufferLength;
    }
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    m_Id = g_NextRequestId++;
    if (appendAtTail && g_RequestHead != nullptr) {
        HTTP_REQ_CONTEXT* last = g_RequestHead;
        while (last->m_pNext != nullptr) last = last->m_pNext;
        last->m_pNext = this;
    } else {
        m_pNext = g_RequestHead;
        g_RequestHead = this;
    }
    mutex->Unlock();
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MemoryManager::Free(m_pData);
    MemoryManager::Free(m_pURL);
}

// Requests still queued when the game ends are dropped unfinished, each
// after its clean-up.
void Http_Shutdown() {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    HTTP_REQ_CONTEXT* request = g_RequestHead;
    g_RequestHead = nullptr;
    mutex->Unlock();
    while (request != nullptr) {
        HTTP_REQ_CONTEXT* next = request->m_pNext;
        // The clean-up frees what the starter handed the request.
        if (request->m_pCleanup != nullptr) request->m_pCleanup(request);
        delete request;
        request = next;
    }
}
