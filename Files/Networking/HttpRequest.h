#pragma once
// The asynchronous request list: records of work that finishes later (HTTP
// transfers, buffer and file saves and loads, ...). Producers link records
// in under "HttpMutex"; the frame's async pass (Run_ProcessAsync) runs each
// record's pre-step, and once a record is done (state 7) its process
// callback builds the async_load map and names the async event to deliver,
// after which the record is deleted.
#include <cstdint>

class Mutex;
class HTTP_REQ_CONTEXT;

// (request, user data, place for the async_load map index) -> event kind.
using HttpProcessCallback = int (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMapIndex);
using HttpCleanupCallback = void (*)(HTTP_REQ_CONTEXT* request);
using HttpPreStepCallback = void (*)(HTTP_REQ_CONTEXT* request);

constexpr int32_t HTTP_STATE_NEW = 1;
constexpr int32_t HTTP_STATE_IN_PROGRESS = 3;
constexpr int32_t HTTP_STATE_DONE = 7;

class HTTP_REQ_CONTEXT {
public:
    // Takes the list mutex, gives the record the next id of the process-wide
    // request counter, marks it new and active, and links it at the head of
    // the list (at the tail when asked).
    HTTP_REQ_CONTEXT(const char* url, int bufferLength, HttpProcessCallback process, HttpCleanupCallback cleanup,
                     void* userData, bool appendAtTail);
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* m_pNext;
    void* m_pUserData;
    char* m_pURL;  // null for requests that are not transfers
    uint8_t* m_pData;
    int32_t m_DataLength;
    HttpProcessCallback m_pProcess;
    HttpCleanupCallback m_pCleanup;
    HttpPreStepCallback m_pPreStep;
    bool m_Active;
    int32_t m_State;
    int32_t m_Id;
    int32_t m_Status;  // the HTTP status; 200 until a response says otherwise
    int64_t m_BytesReceived;
    int64_t m_ExpectedSize;
    // The ds map of the response's headers, -1 when the record has none
    // (only transfers make one); destroyed with the record unless the
    // script destroyed it first.
    int32_t m_ResponseHeaders;
    uint64_t m_ResponseHeadersSerial;

    // Gives the record its empty response-header map.
    void CreateResponseHeaders();
    // Adds every "Key: value" line of a header block to the map (the block
    // is cut in place at each '\r' and '\n'); a key seen before keeps its
    // first value, lines without ": " are skipped.
    void ParseResponseHeaders(char* text);
};

// "HttpMutex", created on first use and never destroyed.
Mutex* Http_RequestMutex();
// The id the next record will be given, the counter left as it is.
int32_t Http_PeekNextRequestId();
// The head of the list; read and changed only under the mutex.
HTTP_REQ_CONTEXT*& Http_RequestListHead();
// Takes a record out of the list (under the mutex), given the record before
// it (null for the head). A record after the head that is taken out by hand
// must be deleted before the next one is linked in.
void Http_UnlinkRequest(HTTP_REQ_CONTEXT* previous, HTTP_REQ_CONTEXT* request);
// Takes every record out of the list and deletes it after its clean-up.
void Http_DropRequests();
// The request counter: the id the next request record takes.
int32_t* Http_RequestIdCounter();
