#pragma once
// Asynchronous buffer saves and loads. Each request is a record in the async
// request list whose pre-step does all of its file work in the next async
// pass (on the main thread) and whose completion posts one Save-Load event
// (kind 72) with "id", "status" and "error". Saves, or loads, queued while a
// named group is open are gathered into one request by the group's end.
#include <cstdint>

#include "Files/Networking/HttpRequest.h"

constexpr int ASYNC_EVENT_SAVE_LOAD = 72;

// One file of a request.
struct AsyncFileEntry {
    AsyncFileEntry* next;
    int32_t bufferIndex;
    char* fileName;
    uint8_t* data;   // a save's snapshot of the bytes; null for a load
    int32_t length;  // a save's snapshot length; a load's byte count (-1: all)
    int32_t offset;  // a save's source offset; a load's destination offset
    void* extra;     // the owner of the entry in the zip pipelines
    bool skip;       // a load passes over entries marked so
};

class ASYNC_SAVE_LOAD_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    explicit ASYNC_SAVE_LOAD_REQ_CONTEXT(HttpProcessCallback process);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    AsyncFileEntry* m_pFiles;
    char* m_pGroupName;  // "default" outside groups; empty for unnamed requests
    bool m_IsSave;
    int32_t m_Status;  // 1, or 0 once any file failed
    int32_t m_Error;
    bool m_GroupFlag;  // made by buffer_async_group_end
    bool m_Unnamed;    // file names used without a group directory
    void* m_pUserValue;
};

// Queue one file; the request id, or -1 when it joined the open group or was
// refused (reported). Offsets and lengths as buffer_save_async and
// buffer_load_async take them; a null callback means the Save-Load event.
int32_t AsyncSave_Queue(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t length,
                        HttpProcessCallback callback, void* extra, void* userValue, bool inGroup, const char* groupName);
int32_t AsyncLoad_Queue(int32_t bufferIndex, const char* fileName, int32_t offset, int32_t length,
                        HttpProcessCallback callback, void* extra, void* userValue, bool inGroup, const char* groupName);
// Builds a request of the files (which it takes over); the id or -1.
int32_t AsyncSaveLoad_StartGroup(bool isSave, AsyncFileEntry* files, const char* groupName, bool groupFlag,
                                 HttpProcessCallback callback, void* userValue, bool resetGroupLists);
bool AsyncGroup_IsOpen();
void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* request);
int AsyncSaveLoad_Complete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncMapIndex);

// The group built-ins' bodies.
void AsyncGroup_Begin(const char* name);
int32_t AsyncGroup_End();
struct RValue;
int AsyncGroup_SetOption(const char* name, RValue* value);
