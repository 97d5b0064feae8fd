/*
 * Posts a finished result as a request record that has no file work left, so the async pass only
 * has to call Deliver. Deliver runs the owner's finish function and then builds the event's map.
 */
#include "Files/Buffer/Buffer_AsyncResult.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/Mutex.h"

namespace {

class AsyncResultRecord : public HTTP_REQ_CONTEXT {
public:
    AsyncResultRecord(int32_t id, int32_t status, AsyncResultFinish finish, void* owner)
        : HTTP_REQ_CONTEXT(nullptr, 0, Deliver, nullptr, nullptr, true), m_ChainId(id), m_Status(status),
          m_Finish(finish), m_Owner(owner) {}

private:
    // The finish function comes first, so the owner has let go before the map is made. The map
    // carries m_ChainId, the id given by the poster, not the record's own.
    static int Deliver(HTTP_REQ_CONTEXT* base, void*, int32_t* asyncMapIndex) {
        auto* record = static_cast<AsyncResultRecord*>(base);
        if (record->m_Finish != nullptr) record->m_Finish(record->m_Owner, record->m_Status);
        *asyncMapIndex = AsyncResult_Map(record->m_ChainId, record->m_Status);
        return ASYNC_EVENT_SAVE_LOAD;
    }

    int32_t m_ChainId;
    int32_t m_Status;
    AsyncResultFinish m_Finish;
    void* m_Owner;
};

}  // namespace

void AsyncResult_Post(int32_t id, int32_t status, AsyncResultFinish finish, void* owner) {
    // The async pass holds this mutex while it walks the list, so it never
    // sees the record before it is done.
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    // Creation and the DONE state must stay under the same lock.
    auto* record = new AsyncResultRecord(id, status, finish, owner);
    record->m_State = HTTP_STATE_DONE;
    mutex->Unlock();
}

int32_t AsyncResult_Map(int32_t id, int32_t status) {
    return DS_CreateMapWithPairs(2, "id", static_cast<double>(id), nullptr, "status", static_cast<double>(status),
                                 nullptr);
}
