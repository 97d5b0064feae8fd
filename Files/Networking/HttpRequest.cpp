/*
 * Keeps the process-wide linked list of requests and the records in it. A record takes its id and
 * links itself in while it is constructed, at the head or at the tail, under the request mutex.
 * The destructor frees the record's memory and its response header map but does not unlink it, so
 * a record has to leave the list before it is deleted. A cached tail makes appending cheap and is
 * used only while it still matches the list. Header maps are recognised by index and serial
 * together, because an index can be used again.
 */
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {

HTTP_REQ_CONTEXT* g_RequestHead = nullptr;
// Changed under the request mutex by the constructor, and also reachable through
// Http_RequestIdCounter.
int32_t g_NextRequestId = 0;
// The list's last record and the head it was found under, so that appending
// at the tail does not walk every record still waiting for the async pass.
// Changes that bypass Http_UnlinkRequest are seen by the head moving or the
// tail gaining a successor; a deleted tail clears it.
HTTP_REQ_CONTEXT* g_RequestTail = nullptr;
HTTP_REQ_CONTEXT* g_RequestTailHead = nullptr;

bool TailKnown() {
    return g_RequestTail != nullptr && g_RequestTailHead == g_RequestHead && g_RequestTail->m_pNext == nullptr;
}

// The caller holds the request mutex. Walks the list only when the cached tail no longer fits it;
// null for an empty list.
HTTP_REQ_CONTEXT* LastRequest() {
    if (!TailKnown()) {
        g_RequestTail = g_RequestHead;
        while (g_RequestTail != nullptr && g_RequestTail->m_pNext != nullptr) g_RequestTail = g_RequestTail->m_pNext;
        g_RequestTailHead = g_RequestHead;
    }
    return g_RequestTail;
}

}  // namespace

Mutex* Http_RequestMutex() {
    // Created on first use and not deleted, so records destroyed late in shutdown can still lock
    // it.
    static Mutex* mutex = new Mutex("HttpMutex");
    return mutex;
}

// Returned as a reference and without locking, so the caller must hold the request mutex while
// using it.
HTTP_REQ_CONTEXT*& Http_RequestListHead() { return g_RequestHead; }

// A forecast only: the lock is gone on return, and a request constructed in between takes this id.
int32_t Http_PeekNextRequestId() {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    const int32_t id = g_NextRequestId;
    mutex->Unlock();
    return id;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int bufferLength, HttpProcessCallback process,
                                   HttpCleanupCallback cleanup, void* userData, bool appendAtTail)
    : m_pNext(nullptr), m_pUserData(userData), m_pURL(MemoryManager_StrDup(url)),
      m_pData(nullptr), m_DataLength(0), m_pProcess(process), m_pCleanup(cleanup), m_pPreStep(nullptr),
      m_Active(true), m_State(HTTP_STATE_NEW), m_Id(0), m_Status(200), m_BytesReceived(0), m_ExpectedSize(0),
      m_ResponseHeaders(-1), m_ResponseHeadersSerial(0) {
    if (bufferLength > 0) {
        m_pData = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(bufferLength), __FILE__, __LINE__, true));
        // The length stays 0 when the allocation fails, so it does not promise bytes that are not
        // there.
        if (m_pData != nullptr) m_DataLength = bufferLength;
    }
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    // The id is taken under the same lock as the linking, so appended records stand in id order.
    m_Id = g_NextRequestId++;
    if (appendAtTail && g_RequestHead != nullptr) {
        // LastRequest has just matched the cache to the current head, and appending leaves the
        // head alone, so only the tail needs updating.
        LastRequest()->m_pNext = this;
        g_RequestTail = this;
    } else {
        // Asked before the head changes, since TailKnown compares against it. An empty list counts
        // as known because this record becomes its tail.
        const bool tailKnown = TailKnown() || g_RequestHead == nullptr;
        m_pNext = g_RequestHead;
        g_RequestHead = this;
        if (m_pNext == nullptr) g_RequestTail = this;
        if (tailKnown) g_RequestTailHead = this;
    }
    mutex->Unlock();
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    // Otherwise TailKnown would read through a pointer to a deleted record.
    if (g_RequestTail == this) g_RequestTail = nullptr;
    MemoryManager::Free(m_pData);
    MemoryManager::Free(m_pURL);
    if (m_ResponseHeaders >= 0) {
        // Taken while the request mutex is held; code needing both locks must keep this order to
        // avoid a deadlock.
        DsLockScope lock;
        // Only the map made here: a slot the script emptied may hold another.
        const CDS_Map* map = DS_GetMap(m_ResponseHeaders);
        if (map != nullptr && map->serial == m_ResponseHeadersSerial) DS_MapDestroy(m_ResponseHeaders);
    }
    mutex->Unlock();
}

void HTTP_REQ_CONTEXT::CreateResponseHeaders() {
    DsLockScope lock;
    m_ResponseHeaders = DS_CreateMapWithPairs(0);
    const CDS_Map* map = DS_GetMap(m_ResponseHeaders);
    // The serial tells this map from a later one under the same index; the parser and the
    // destructor both compare it.
    m_ResponseHeadersSerial = map != nullptr ? map->serial : 0;
}

// Cuts the caller's text up in place, so it must be writable and is not usable as a whole
// afterwards.
void HTTP_REQ_CONTEXT::ParseResponseHeaders(char* text) {
    if (text == nullptr) return;
    DsLockScope lock;
    CDS_Map* map = m_ResponseHeaders >= 0 ? DS_GetMap(m_ResponseHeaders) : nullptr;
    if (map == nullptr || map->serial != m_ResponseHeadersSerial) {
        g_RunnerConsole->Output("Unable to find ResponseHeaders map\n");
        return;
    }
    char* save = nullptr;
    for (char* token = strtok_r(text, "\r\n", &save); token != nullptr; token = strtok_r(nullptr, "\r\n", &save)) {
        char* separator = std::strstr(token, ": ");
        // Skips lines that are not pairs, such as the status line. Only the first ": " splits, so
        // "Location: a: b" gives the key "Location" and the value "a: b".
        if (separator == nullptr) continue;
        *separator = '\0';
        // Add keeps the value already there.
        map->AddValue(token, separator + 2, 0.0);
    }
}

int32_t* Http_RequestIdCounter() { return &g_NextRequestId; }

// The caller holds the request mutex and passes null as previous when the request is the head. The
// request's own link is left as it was, and deleting it is up to the caller.
void Http_UnlinkRequest(HTTP_REQ_CONTEXT* previous, HTTP_REQ_CONTEXT* request) {
    // Asked before the unlinking, which may move the head and make a good cache look stale.
    const bool tailKnown = TailKnown();
    (previous != nullptr ? previous->m_pNext : g_RequestHead) = request->m_pNext;
    if (!tailKnown) return;
    // Removing the last record makes its predecessor the tail, or null when the list is now empty.
    if (g_RequestTail == request) g_RequestTail = previous;
    g_RequestTailHead = g_RequestHead;
}

// Requests still queued when the game ends are dropped unfinished, each
// after its clean-up.
void Http_DropRequests() {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    // The whole list is detached under the lock and worked through outside it, so clean-ups run
    // without the mutex and a request they start goes into the new, empty list.
    HTTP_REQ_CONTEXT* request = g_RequestHead;
    g_RequestHead = nullptr;
    g_RequestTail = nullptr;
    mutex->Unlock();
    while (request != nullptr) {
        // Read before the delete, which takes the link with it.
        HTTP_REQ_CONTEXT* next = request->m_pNext;
        // The clean-up frees what the starter handed the request.
        if (request->m_pCleanup != nullptr) request->m_pCleanup(request);
        delete request;
        request = next;
    }
}
