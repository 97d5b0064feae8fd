// The HTTP built-ins: each starts a request of the HTTP transport and
// returns its id at once; the result arrives as async event 62 with a map
// built by the text, file or buffer result callback.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValueText.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_File.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/IO/Linux/LoadSaveReplace.h"
#include "Files/Networking/HttpTransport.h"
#include "Files/Networking/Networking.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kHttpEventKind = 62;

bool HttpUrlAccepted(const char* url) {
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

// The URL argument, when it is a text the transport may fetch.
const char* UrlArg(int argc, RValue* args) {
    if (argc < 1 || !RValue_IsString(&args[0])) return nullptr;
    const char* url = Arg_GetString(args, 0);
    return HttpUrlAccepted(url) ? url : nullptr;
}

// The received bytes, NUL-terminated (the transport keeps a byte free).
const char* BodyText(HTTP_REQ_CONTEXT* request) {
    if (request->m_pData == nullptr || request->m_DataLength <= 0) return "";
    const int64_t end = request->m_BytesReceived < request->m_DataLength ? request->m_BytesReceived
                                                                          : request->m_DataLength - 1;
    request->m_pData[end] = '\0';
    return reinterpret_cast<const char*>(request->m_pData);
}

int32_t ResultMap(HTTP_REQ_CONTEXT* request, const char* resultText, double resultNumber, int32_t status) {
    DsLockScope lock;
    return DS_CreateMapWithPairs(6, "id", static_cast<double>(request->m_Id), nullptr, "url", 0.0,
                                 request->m_pURL != nullptr ? request->m_pURL : "", "result", resultNumber, resultText,
                                 "http_status", static_cast<double>(request->m_Status), nullptr, "response_headers",
                                 static_cast<double>(request->m_ResponseHeaders), nullptr, "status",
                                 static_cast<double>(status), nullptr);
}

int TextResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncMap) {
    *asyncMap = ResultMap(request, BodyText(request), 0.0, request->m_BytesReceived > 0 ? 0 : -1);
    return kHttpEventKind;
}

int FileResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap) {
    const char* path = static_cast<const char*>(userData);
    const size_t length = request->m_pData != nullptr ? static_cast<size_t>(request->m_BytesReceived) : 0;
    const bool written = path != nullptr && File_ReplaceContents(path, request->m_pData, length);
    *asyncMap = ResultMap(request, path != nullptr ? path : "", 0.0, written ? 0 : -1);
    return kHttpEventKind;
}

void FreePath(HTTP_REQ_CONTEXT* request) {
    MemoryManager::Free(request->m_pUserData);
    request->m_pUserData = nullptr;
}

// The buffer a response goes into, held in use until the result arrives.
struct BufferDestination {
    int32_t index;
    IBuffer* buffer;
};

int BufferResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMap) {
    auto* destination = static_cast<BufferDestination*>(userData);
    IBuffer* buffer = Buffer_Get(destination->index) == destination->buffer ? destination->buffer : nullptr;
    const int32_t received = static_cast<int32_t>(request->m_BytesReceived);
    int32_t position = 0;
    if (buffer != nullptr) {
        if (received > 0 && request->m_pData != nullptr) {
            const int end = Buffer_CopyMemoryIn(buffer, request->m_pData, received, 0, received, buffer->m_Position,
                                                true, buffer->m_Type == BUFFER_WRAP, false);
            if (end >= 0) buffer->m_Position = end;
        }
        position = buffer->m_Position;
        if (buffer->m_InUse <= 0)
            g_RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
        --buffer->m_InUse;
    }
    *asyncMap = ResultMap(request, nullptr, position, received > 0 ? 0 : -1);
    DsLockScope lock;
    DS_MapAddRealByIndex(*asyncMap, "contentLength", received);
    DS_MapAddRealByIndex(*asyncMap, "sizeDownloaded", received);
    return kHttpEventKind;
}

void FreeDestination(HTTP_REQ_CONTEXT* request) {
    delete static_cast<BufferDestination*>(request->m_pUserData);
    request->m_pUserData = nullptr;
}

void F_HttpGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    g_HttpLogging = true;
    const char* url = UrlArg(argc, args);
    if (url == nullptr) return;
    RValue_InitReal(&result, Http_Request(url, "GET", nullptr, nullptr, TextResult, nullptr, nullptr,
                                          Http_GetConnectTimeout(), -1));
}

void F_HttpPostString(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    g_HttpLogging = true;
    const char* url = UrlArg(argc, args);
    if (url == nullptr) return;
    const char* body = Arg_GetString(args, 1);
    RValue_InitReal(&result, Http_Post(url, body, TextResult, nullptr, nullptr, Http_GetConnectTimeout()));
}

void F_HttpGetFile(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    g_HttpLogging = true;
    const char* url = UrlArg(argc, args);
    if (url == nullptr) return;
    char path[1024];
    if (LoadSave_GetSavePath(path, Arg_GetString(args, 1)) != 0) return;
    File_CreateParentDirectory(path);
    char* copy = MemoryManager_StrDup(path);
    RValue_InitReal(&result, Http_Request(url, "GET", nullptr, nullptr, FileResult, FreePath, copy,
                                          Http_GetConnectTimeout(), -1));
}

bool IsBufferRef(const RValue* value) {
    return RValue_IsRef(value) && RValue_RefKindOf(value) == REFKIND_BUFFER;
}

// The ds map a header-map argument names, or null (no headers).
CDS_Map* HeaderMapArg(const RValue* value) {
    if (RValue_IsRef(value) && RValue_RefKindOf(value) == REFKIND_DS_MAP) return DS_GetMap(RValue_RefIndexOf(value));
    if (RValue_IsNumber(value)) return DS_GetMap(static_cast<int32_t>(value->real));
    return nullptr;
}

bool KeyIs(const RValue* key, const char* name, bool anyCase) {
    if (!RValue_IsString(key)) return false;
    const char* text = SharedString_Text(key->str);
    return (anyCase ? strcasecmp(text, name) == 0 : std::strcmp(text, name) == 0);
}

// The header lines of the map, and the body length a Content-Length entry
// sets (never above what the body holds).
std::string HeaderBlock(const RValue* mapArg, int64_t* bodyLength, int64_t bodySize) {
    std::string block;
    DsLockScope lock;
    CDS_Map* map = HeaderMapArg(mapArg);
    if (map == nullptr) return block;
    for (DsMapNode* node = map->FindFirst(); node != nullptr; node = map->Next(node)) {
        if (!KeyIs(&node->key, "Content-Length", true)) continue;
        char* text = RValue_ToText(&node->value);
        const int64_t value = text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
        MemoryManager::Free(text);
        if (!(*bodyLength >= 0 && *bodyLength < value)) *bodyLength = value;
    }
    if (*bodyLength > bodySize) *bodyLength = bodySize;
    for (DsMapNode* node = map->FindFirst(); node != nullptr; node = map->Next(node)) {
        char* key = RValue_ToText(&node->key);
        block += key != nullptr ? key : "";
        block += ": ";
        MemoryManager::Free(key);
        if (KeyIs(&node->key, "Content-Length", false)) {
            block += std::to_string(*bodyLength);
        } else {
            char* value = RValue_ToText(&node->value);
            block += value != nullptr ? value : "";
            MemoryManager::Free(value);
        }
        block += "\r\n";
    }
    return block;
}

void F_HttpRequest(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    RValue_InitReal(&result, -1);
    g_HttpLogging = true;
    if (!Arg_CheckCount(argc, 4)) return;
    RValue* bodyArg = &args[3];
    IBuffer* buffer = IsBufferRef(bodyArg) ? Buffer_Get(RValue_RefIndexOf(bodyArg)) : nullptr;
    const char* text = RValue_IsString(bodyArg) ? Arg_GetString(args, 3) : nullptr;
    int64_t bodyLength = -1;
    int64_t bodySize = 0;
    if (buffer != nullptr) {
        bodySize = buffer->m_UsedSize;
        bodyLength = buffer->m_UsedSize > 0 ? buffer->m_UsedSize : -1;
    } else if (text != nullptr) {
        bodySize = static_cast<int64_t>(std::strlen(text));
    }
    std::string headers = HeaderBlock(&args[2], &bodyLength, bodySize);
    const char* url = UrlArg(argc, args);
    if (url == nullptr) return;
    const char* method = Arg_GetString(args, 1);
    const int32_t timeout = Http_GetConnectTimeout();
    char* block = headers.empty() ? nullptr : headers.data();
    int32_t id;
    if (buffer != nullptr && buffer->m_UsedSize > 0) {
        id = Http_Request(url, method, block, buffer->m_pData, TextResult, nullptr, nullptr, timeout,
                          static_cast<int32_t>(bodyLength < 0 ? 0 : bodyLength));
    } else if (buffer != nullptr) {
        ++buffer->m_InUse;
        auto* destination = new BufferDestination{RValue_RefIndexOf(bodyArg), buffer};
        id = Http_Request(url, method, block, nullptr, BufferResult, FreeDestination, destination, timeout, -1);
    } else if (text != nullptr) {
        const int32_t length = static_cast<int32_t>(bodyLength >= 0 ? bodyLength : bodySize);
        id = Http_Request(url, method, block, length > 0 ? text : nullptr, TextResult, nullptr, nullptr, timeout,
                          length);
    } else {
        id = Http_Request(url, method, block, nullptr, TextResult, nullptr, nullptr, timeout, -1);
    }
    RValue_InitReal(&result, id);
}

void F_HttpGetRequestCrossOrigin(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_AssignString(&result, "");
}

void F_HttpSetRequestCrossOrigin(RValue&, CInstance*, CInstance*, int, RValue*) {}

void F_HttpGetConnectTimeout(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitInt32(&result, Http_GetConnectTimeout());
}

void F_HttpSetConnectTimeout(RValue&, CInstance*, CInstance*, int, RValue* args) {
    Http_SetConnectTimeout(Arg_GetInt32(args, 0));
}

constexpr BuiltinTableEntry kHttpBuiltins[] = {
    {"http_get", F_HttpGet, 1},
    {"http_get_file", F_HttpGetFile, 2},
    {"http_post_string", F_HttpPostString, 2},
    {"http_request", F_HttpRequest, 4},
    {"http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0},
    {"http_set_request_crossorigin", F_HttpSetRequestCrossOrigin, 1},
    {"http_get_connect_timeout", F_HttpGetConnectTimeout, 0},
    {"http_set_connect_timeout", F_HttpSetConnectTimeout, 1},
};

}  // namespace

void File_RegisterHttpBuiltins() { Builtin_RegisterTable(kHttpBuiltins); }
