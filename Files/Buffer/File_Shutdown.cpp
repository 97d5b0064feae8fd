// What the file built-ins leave behind when the runner shuts down: archive
// jobs still running finish, asynchronous saves still queued are written,
// files still open and a changed ini are written back and closed, so a game
// that ends in the middle of its saving loses nothing. The requests
// themselves are freed with the rest of the request list.
#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/File_Ini.h"
#include "Files/Buffer/File_Slots.h"
#include "Files/Buffer/Zip_Unzip.h"
#include "Files/Networking/HttpRequest.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"

namespace {

void WriteQueuedSaves() {
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    for (HTTP_REQ_CONTEXT* request = Http_RequestListHead(); request != nullptr; request = request->m_pNext) {
        auto* save = dynamic_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request);
        if (save != nullptr && save->m_IsSave && save->m_pPreStep != nullptr) save->m_pPreStep(save);
    }
    mutex->Unlock();
}

}  // namespace

void FileText_CloseAll() {
    Zip_WaitForJobs();
    WriteQueuedSaves();
    File_CloseAllSlots();
    MemoryManager::Free(Ini_Close());
}
