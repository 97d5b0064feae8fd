// zip_unzip_async: the archive is loaded by an asynchronous buffer load,
// unpacked and written by a job on a worker, and the job's result becomes the
// one Save-Load event of the chain, whatever happened on the way.
#include "Files/Base/Console.h"
#include "Files/Base/ErrorHook.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_AsyncResult.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Buffer/Zip_Jobs.h"
#include "Files/Buffer/Zip_Unzip.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Platform/MemoryManager.h"
#include <cstring>
#include <string>
#include <zip.h>

namespace {

struct UnzipJob {
    int32_t id = -1;
    std::string archiveName;
    std::string destination;  // real path in the save area
    int32_t buffer = -1;
    uint8_t* bytes = nullptr;  // the archive, once loaded
    size_t size = 0;

    ~UnzipJob() { MemoryManager::Free(bytes); }
};

void Extract(void* argument) {
    auto* job = static_cast<UnzipJob*>(argument);
    int32_t status = -1;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(job->bytes, job->size, 0, &error);
    zip* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        if (source != nullptr) zip_source_free(source);
        g_RunnerConsole->Output("Unable to open %s for decompression\n", job->archiveName.c_str());
    } else {
        status = Unzip_Entries(archive, job->destination.c_str()).failed ? -1 : 0;
        zip_discard(archive);
    }
    zip_error_fini(&error);
    AsyncResult_Post(job->id, status);
    delete job;
}

// The workers were shut down before the job ran: nothing is left to tell.
void DropUnzip(void* argument) { delete static_cast<UnzipJob*>(argument); }

// Main thread, async pass: the archive's bytes are in the job's buffer.
int OnArchiveLoaded(HTTP_REQ_CONTEXT* base, void*, int32_t* asyncMapIndex) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    auto* job = static_cast<UnzipJob*>(request->m_pFiles->extra);
    job->id = request->m_Id;
    IBuffer* buffer = Buffer_Get(job->buffer);
    if (buffer != nullptr && --buffer->m_InUse < 0) g_RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
    bool queued = false;
    const bool empty = buffer != nullptr && buffer->m_UsedSize <= 0;
    if (request->m_Status == 0 || buffer == nullptr) {
        g_RunnerConsole->Output("Couldn't load zip file: %s\n", job->archiveName.c_str());
        if (buffer == nullptr)
            g_RunnerConsole->Output("Couldn't load zip file: %s, as buffer %d no longer exists\n", job->archiveName.c_str(),
                                    job->buffer);
    } else if (!empty) {
        // The job keeps its own copy: the buffer goes back to the table now.
        job->size = static_cast<size_t>(buffer->m_UsedSize);
        job->bytes = static_cast<uint8_t*>(MemoryManager::Alloc(job->size, __FILE__, __LINE__, false));
        if (job->bytes != nullptr) std::memcpy(job->bytes, buffer->m_pData, job->size);
        queued = job->bytes != nullptr && ZipJob_Queue(Extract, DropUnzip, job);
    }
    Buffer_Free(job->buffer);
    const int32_t id = job->id;
    if (queued) return 0;
    if (empty && request->m_Status != 0)
        g_RunnerConsole->Output("Unable to open %s for decompression\n", job->archiveName.c_str());
    delete job;
    *asyncMapIndex = AsyncResult_Map(id, -1);
    return ASYNC_EVENT_SAVE_LOAD;
}

}  // namespace

int32_t UnzipAsync_Start(const char* archiveName, const char* destinationName) {
    if (AsyncGroup_IsOpen()) {
        ErrorHook_Report("zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return -1;
    }
    char destination[LOADSAVE_PATH_SIZE];
    if (LoadSave_GetSavePath(destination, destinationName) != 0) {
        Unzip_ReportRefusedDestination(archiveName, destinationName);
        return -1;
    }
    auto* job = new UnzipJob;
    job->archiveName = archiveName != nullptr ? archiveName : "";
    job->destination = destination;
    job->buffer = Buffer_Create(1, BUFFER_GROW, 1);
    const int32_t id = job->buffer < 0 ? -1
                                        : AsyncLoad_Queue(job->buffer, job->archiveName.c_str(), 0, -1, OnArchiveLoaded,
                                                          job, nullptr, false, "");
    if (id < 0) {
        Buffer_Free(job->buffer);
        delete job;
    }
    return id;
}
