// The HTTP transport over libcurl: the request record, starting transfers,
// the per-frame poll and the teardown.
#include "Files/Networking/HttpTransport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <curl/curl.h>

#include "Files/Base/Console.h"
#include "Files/Networking/Networking.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

// Runs HTTP requests one at a time on a single libcurl multi handle, driven by a per-frame poll.
// The public request calls build a record, with any body and headers, and hand it to Launch, which
// starts it or leaves it waiting in the shared request list. While a transfer runs, libcurl's
// callbacks collect the response in the record; when Http_Poll sees it end, EndActive settles
// state, status and headers, and the next waiting record starts. The request mutex is held around
// starting, polling and ending a transfer.
bool g_HttpLogging = false;

namespace {

constexpr int32_t kHttpBufferStep = 128 * 1024;

class HttpRecord : public HTTP_REQ_CONTEXT {
public:
    HttpRecord(const char* url, const char* method, HttpProcessCallback process, HttpCleanupCallback cleanup,
               void* userData, int32_t connectTimeoutMs)
        : HTTP_REQ_CONTEXT(url, kHttpBufferStep, process, cleanup, userData, false),
          m_Method(method != nullptr ? method : "GET"), m_ConnectTimeoutMs(connectTimeoutMs) {
        // Made here and not on the first response, so a request that fails before any answer still
        // carries an empty map.
        CreateResponseHeaders();
    }
    ~HttpRecord() override;
    HttpRecord(const HttpRecord&) = delete;
    HttpRecord& operator=(const HttpRecord&) = delete;

    // Makes room for size bytes in the data buffer, keeping the bytes received.
    bool Reserve(int64_t size);

    std::string m_Method;
    std::string m_HeaderText;
    curl_slist* m_Headers = nullptr;
    int32_t m_BodyLength = 0;
    CURL* m_Easy = nullptr;
    // libcurl writes its error text here while the easy handle lives, so the array has to sit in
    // the record and not on a stack frame.
    char m_Error[CURL_ERROR_SIZE] = {};
    int32_t m_ConnectTimeoutMs;
};

bool g_CurlInitialised = false;
CURLM* g_Multi = nullptr;
HttpRecord* g_Active = nullptr;
int32_t g_HttpConnectTimeout = 60000;

// A record freed while its transfer runs (the request list dropped at a
// restart or shutdown) takes the transfer with it, so that nothing later
// reaches the freed record through the active pointer.
HttpRecord::~HttpRecord() {
    if (g_Active == this) {
        if (m_Easy != nullptr) {
            // The multi handle must let go of the easy handle before that is freed. The multi
            // handle itself stays for StartRequest to reuse.
            curl_multi_remove_handle(g_Multi, m_Easy);
            curl_easy_cleanup(m_Easy);
        }
        g_Active = nullptr;
    }
    if (m_Headers != nullptr) curl_slist_free_all(m_Headers);
}

bool HttpRecord::Reserve(int64_t size) {
    if (size <= m_DataLength) return true;
    if (size > INT32_MAX) return false;
    auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_pData, static_cast<uint64_t>(size), __FILE__, __LINE__));
    if (grown == nullptr) return false;
    m_pData = grown;
    m_DataLength = static_cast<int32_t>(size);
    return true;
}

// Always one byte free past the data. A body whose length the response
// announced gets its room at once; otherwise the buffer at least doubles,
// so a large body is copied a few times rather than once per 128 KB.
size_t WriteBody(char* bytes, size_t size, size_t count, void* data) {
    auto* record = static_cast<HttpRecord*>(data);
    const int64_t length = static_cast<int64_t>(size * count);
    if (record->m_BytesReceived == 0) {
        curl_off_t announced = -1;
        curl_easy_getinfo(record->m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // -1 when the response gave no length, which also fails the test below and leaves the
        // growth to the later step.
        record->m_ExpectedSize = announced;
        if (announced >= record->m_DataLength && announced < INT32_MAX && record->Reserve(announced + 1) &&
            g_HttpLogging)
            g_RunnerConsole->Output("Growing http buffer to %d bytes\n", record->m_DataLength);
    }
    const int64_t needed = record->m_BytesReceived + length;
    // The >= keeps the spare byte. With 131,072 bytes of room, 131,000 received and 16,384
    // arriving, needed is 147,384; adding the step gives 278,456, more than the doubled 262,144,
    // so that is the new size. Doubling wins once the buffer is larger.
    if (needed >= record->m_DataLength) {
        int64_t grown = needed + kHttpBufferStep;
        if (grown < 2 * static_cast<int64_t>(record->m_DataLength)) grown = 2 * static_cast<int64_t>(record->m_DataLength);
        if (grown > INT32_MAX) grown = needed + 1;
        // Returning fewer bytes than were offered makes libcurl abort the transfer with a write
        // error, which EndActive turns into status 0.
        if (!record->Reserve(grown)) return 0;
        if (g_HttpLogging) g_RunnerConsole->Output("Growing http buffer to %d bytes\n", record->m_DataLength);
    }
    std::memcpy(record->m_pData + record->m_BytesReceived, bytes, static_cast<size_t>(length));
    record->m_BytesReceived = needed;
    return static_cast<size_t>(length);
}

size_t WriteHeader(char* bytes, size_t size, size_t count, void* data) {
    auto* record = static_cast<HttpRecord*>(data);
    record->m_HeaderText.append(bytes, size * count);
    return size * count;
}

void TearDownMulti() {
    if (g_Multi != nullptr) curl_multi_cleanup(g_Multi);
    g_Multi = nullptr;
}

void FinishWithoutTransfer(HttpRecord* record) {
    record->m_State = HTTP_STATE_DONE;
    record->m_Status = 0;
}

// The caller holds the request mutex and has made sure that g_Active is null. libcurl and the
// multi handle are set up on demand, so this also works after an idle teardown or Http_Shutdown.
void StartRequest(HttpRecord* record) {
    if (!g_CurlInitialised) {
        curl_global_init(CURL_GLOBAL_ALL);
        g_CurlInitialised = true;
    }
    if (g_Multi == nullptr) g_Multi = curl_multi_init();
    CURL* easy = g_Multi != nullptr ? curl_easy_init() : nullptr;
    if (easy == nullptr) {
        if (g_HttpLogging) g_RunnerConsole->Output("Error starting http request\n");
        FinishWithoutTransfer(record);
        g_RunnerConsole->Output("done 1\n");
        TearDownMulti();
        return;
    }
    record->m_Easy = easy;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, record->m_Error);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(record->m_ConnectTimeoutMs));
    // A server that sends nothing for the connect time-out ends the
    // transfer, so one silent server cannot hold every later request.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounded up to whole seconds: 1,500 ms becomes 2 and 1 ms becomes 1. Plain division would
    // turn a time-out under a second into 0, which switches libcurl's low-speed check off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>((record->m_ConnectTimeoutMs + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_URL, record->m_pURL);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, record);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, record);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    // HTTP/1.1 keeps the header names as the server wrote them.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    if (record->m_BodyLength > 0) {
        // The size must be set before CURLOPT_COPYPOSTFIELDS, which otherwise takes the length
        // with strlen. The copy matters because WriteBody puts the response into the same m_pData,
        // starting at offset 0.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(record->m_BodyLength));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, record->m_pData);
    }
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, record->m_Method.c_str());
    // libcurl keeps the pointer and does not copy the list, so m_Headers is freed in the
    // destructor, after the easy handle is gone.
    if (record->m_Headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, record->m_Headers);
    curl_multi_add_handle(g_Multi, easy);
    record->m_State = HTTP_STATE_NEW;
    g_Active = record;
}

// After building: at once when nothing runs, else it waits its turn.
int32_t Launch(HttpRecord* record) {
    // Copied now because, once the mutex is released, a record that failed to start is already
    // done and may be deleted by the async pass.
    const int32_t id = record->m_Id;
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    if (g_Active == nullptr)
        StartRequest(record);
    else
        record->m_State = record->m_BodyLength > 0 ? HTTP_STATE_WAITING_BODY : HTTP_STATE_WAITING;
    mutex->Unlock();
    return id;
}

// The body into the data buffer: a text up to its NUL, or length bytes.
void SetBody(HttpRecord* record, const void* body, int64_t length) {
    if (body == nullptr) return;
    if (length < 0) length = static_cast<int64_t>(std::strlen(static_cast<const char*>(body)));
    if (length == 0 || !record->Reserve(length)) return;
    std::memcpy(record->m_pData, body, static_cast<size_t>(length));
    record->m_BodyLength = static_cast<int32_t>(length);
}

// Needs a running transfer and the request mutex held. The result and status are read while the
// easy handle is still attached and alive, since removing it discards its pending message.
void EndActive() {
    HttpRecord* record = g_Active;
    g_Active = nullptr;
    CURLcode code = CURLE_OK;
    for (int pending = 0;;) {
        CURLMsg* message = curl_multi_info_read(g_Multi, &pending);
        if (message == nullptr) break;
        if (message->msg == CURLMSG_DONE && message->easy_handle == record->m_Easy) code = message->data.result;
    }
    long status = 0;
    curl_easy_getinfo(record->m_Easy, CURLINFO_RESPONSE_CODE, &status);
    if (record->m_Error[0] != '\0') g_RunnerConsole->Output("Http Error: %s\n", record->m_Error);
    record->m_State = HTTP_STATE_DONE;
    // A transfer that failed (refused, timed out, cut short) has no
    // response to trust.
    record->m_Status = code == CURLE_OK ? static_cast<int32_t>(status) : 0;
    // Parsing cuts the text in place, so it works on a local string that frees the header memory
    // on return, while the record may live on.
    std::string headers = std::move(record->m_HeaderText);
    record->ParseResponseHeaders(headers.data());
    curl_multi_remove_handle(g_Multi, record->m_Easy);
    curl_easy_cleanup(record->m_Easy);
    record->m_Easy = nullptr;
}

// The waiting record nearest the end of the list: the oldest.
HttpRecord* OldestWaiting() {
    HttpRecord* oldest = nullptr;
    // New records go in at the head, so the last match of the walk is the oldest: with C, B, A
    // linked and A done, C is found first, then B replaces it.
    for (HTTP_REQ_CONTEXT* request = Http_RequestListHead(); request != nullptr; request = request->m_pNext) {
        if (!request->m_Active) continue;
        if (request->m_State != HTTP_STATE_WAITING_BODY && request->m_State != HTTP_STATE_WAITING) continue;
        if (auto* record = dynamic_cast<HttpRecord*>(request)) oldest = record;
    }
    return oldest;
}

}  // namespace

void Http_Get(const char* url, HttpProcessCallback completion, HttpCleanupCallback cleanup, void* userData,
              int32_t connectTimeoutMs) {
    Launch(new HttpRecord(url, "GET", completion, cleanup, userData, connectTimeoutMs));
}

int32_t Http_Post(const char* url, const char* body, HttpProcessCallback process, HttpCleanupCallback cleanup,
                  void* userData, int32_t connectTimeoutMs) {
    auto* record = new HttpRecord(url, "POST", process, cleanup, userData, connectTimeoutMs);
    SetBody(record, body, -1);
    return Launch(record);
}

int32_t Http_Request(const char* url, const char* method, char* headerBlock, const void* body,
                     HttpProcessCallback process, HttpCleanupCallback cleanup, void* userData,
                     int32_t connectTimeoutMs, int32_t bodyLength) {
    auto* record = new HttpRecord(url, method, process, cleanup, userData, connectTimeoutMs);
    if (headerBlock != nullptr) {
        char* save = nullptr;
        for (char* line = strtok_r(headerBlock, "\r\n", &save); line != nullptr; line = strtok_r(nullptr, "\r\n", &save))
            record->m_Headers = curl_slist_append(record->m_Headers, line);
    }
    SetBody(record, body, bodyLength);
    return Launch(record);
}

void Http_Poll() {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    if (g_Active != nullptr) {
        int running = 0;
        curl_multi_perform(g_Multi, &running);
        // One easy handle is attached at a time, so zero running means g_Active itself has ended,
        // well or badly.
        if (running == 0) {
            EndActive();
            if (HttpRecord* next = OldestWaiting()) {
                StartRequest(next);
            } else {
                g_RunnerConsole->Output("done 1\n");
                TearDownMulti();
            }
        }
    }
    mutex->Unlock();
}

void Http_CompleteById(int32_t id, int32_t status, const char* text) {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    for (HTTP_REQ_CONTEXT* request = Http_RequestListHead(); request != nullptr; request = request->m_pNext) {
        if (request->m_Id != id) continue;
        request->m_State = HTTP_STATE_DONE;
        request->m_Status = status;
        if (text != nullptr && request->m_pData != nullptr && request->m_DataLength > 0) {
            // One byte is kept for the NUL: with a capacity of 8, a ten-letter text is cut to 7
            // bytes and m_BytesReceived becomes 8, as it counts the NUL here.
            const size_t room = static_cast<size_t>(request->m_DataLength) - 1;
            const size_t length = std::min(std::strlen(text), room);
            std::memcpy(request->m_pData, text, length);
            request->m_pData[length] = '\0';
            request->m_BytesReceived = static_cast<int64_t>(length) + 1;
        }
    }
    mutex->Unlock();
}

void Http_Shutdown() {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    if (g_CurlInitialised) {
        g_RunnerConsole->Output("done 1\n");
        // The easy handle goes before the multi handle and curl_global_cleanup. Clearing g_Active
        // keeps the destructor from releasing the transfer again when Http_DropRequests deletes
        // the record.
        if (g_Active != nullptr) {
            curl_multi_remove_handle(g_Multi, g_Active->m_Easy);
            curl_easy_cleanup(g_Active->m_Easy);
            g_Active->m_Easy = nullptr;
            g_Active = nullptr;
        }
        TearDownMulti();
        curl_global_cleanup();
        g_CurlInitialised = false;
    }
    mutex->Unlock();
    Http_DropRequests();
}

int32_t Http_GetConnectTimeout() { return g_HttpConnectTimeout; }

void Http_SetConnectTimeout(int32_t milliseconds) {
    // 0 and below become 1, as libcurl takes 0 to mean its own default; 700,000 becomes 600,000.
    // Records hold the time-out they were made with, so a change does not reach those already
    // queued.
    g_HttpConnectTimeout = milliseconds <= 0 ? 1 : milliseconds > 600000 ? 600000 : milliseconds;
}
