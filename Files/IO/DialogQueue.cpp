// The asynchronous dialog queue and its answers. New requests go to the
// head of the queue, the one on screen is the tail (the oldest); when the
// async pass has turned an answer into its event, the request leaves the
// queue and the next oldest is shown.
#include "Files/IO/DialogQueue.h"
#include "Files/IO/IO.h"
#include "Files/Support/Support_DSTables.h"
#include "Linux/Dialog.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include <cstdlib>
#include <cstring>

namespace {

// Lets dialogs share the asynchronous machinery of HTTP transfers: a request carries a process
// callback chosen by its type and waits in a linked queue. Queue shows a new request at once only
// when nothing else is waiting. InputQuery_SetResult or InputQuery_SetLoginResult later stores the
// answer and marks the request done, and the callback then builds the event's map and ends in
// Finish, which brings up the next dialog. The queue only links requests and never deletes them.
constexpr int kDialogEvent = 63;

DIALOG_REQ_CONTEXT* s_queueHead = nullptr;  // newest
char* s_caption = nullptr;

// m_pNextDialog leads from a newer request to the next older one, so the last node is the oldest.
// An empty queue gives null.
DIALOG_REQ_CONTEXT* Oldest() {
    DIALOG_REQ_CONTEXT* request = s_queueHead;
    while (request != nullptr && request->m_pNextDialog != nullptr) request = request->m_pNextDialog;
    return request;
}

DIALOG_REQ_CONTEXT* FindQueued(int id) {
    for (DIALOG_REQ_CONTEXT* r = s_queueHead; r != nullptr; r = r->m_pNextDialog)
        if (r->m_Id == id) return r;
    return nullptr;
}

// Walks the links by address, so removing the head needs no special case. An id that is not queued
// changes nothing, which lets both Finish and the destructor call this for the same request.
void Unqueue(int id) {
    for (DIALOG_REQ_CONTEXT** link = &s_queueHead; *link != nullptr; link = &(*link)->m_pNextDialog) {
        if ((*link)->m_Id == id) {
            *link = (*link)->m_pNextDialog;
            return;
        }
    }
}

// The request stays in the queue while its dialog is up; that is what makes Queue hold back later
// ones. The id goes along so that the answer can be matched to its request.
void ShowNext() {
    DIALOG_REQ_CONTEXT* r = Oldest();
    if (r == nullptr) return;
    switch (r->m_Type) {
    case DIALOG_TEXT_INPUT: Dialog_GetStringAsync(r->m_pText1, r->m_pText2, r->m_pText3, r->m_Id); break;
    case DIALOG_QUESTION: Dialog_ShowQuestionAsync(r->m_pText1, r->m_pText2, r->m_Id); break;
    case DIALOG_MESSAGE: Dialog_ShowMessageAsync(r->m_pText1, r->m_pText2, r->m_Id); break;
    case DIALOG_LOGIN: Dialog_GetLoginAsync(r->m_pText1, r->m_pText2, r->m_Id); break;
    }
}

// The first `length` bytes of the answer as a new text.
char* AnswerPrefix(const DIALOG_REQ_CONTEXT* r, int length) {
    // The length is kept between 0 and m_DataSize, so the copy cannot run past the stored answer.
    // The caller frees the result, which is null if the allocation fails.
    if (length < 0) length = 0;
    if (length > r->m_DataSize) length = r->m_DataSize;
    char* text = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(length) + 1, __FILE__, __LINE__, true));
    if (text == nullptr) return nullptr;
    if (length > 0 && r->m_pData != nullptr) std::memcpy(text, r->m_pData, static_cast<size_t>(length));
    text[length] = 0;
    return text;
}

// Leaves the queue and shows the next dialog: the end of every answer.
int Finish(DIALOG_REQ_CONTEXT* r) {
    // Unlinking has to come first: ShowNext takes the tail, and would otherwise show the dialog
    // just answered again.
    Unqueue(r->m_Id);
    ShowNext();
    return kDialogEvent;
}

int ProcessText(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    auto* r = static_cast<DIALOG_REQ_CONTEXT*>(request);
    char* text = AnswerPrefix(r, r->m_DataLength);
    // strtod below needs a real string, so a failed allocation reads as an empty answer with value
    // 0. An answer of "12abc" gives the value 12.
    const char* answer = text != nullptr ? text : "";
    *map = DS_CreateMapWithPairs(4, "id", static_cast<double>(r->m_Id), nullptr, "result", 0.0, answer, "value",
                                 std::strtod(answer, nullptr), nullptr, "status", static_cast<double>(r->m_Status),
                                 nullptr);
    MemoryManager::Free(text);
    return Finish(r);
}

int ProcessMessage(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    auto* r = static_cast<DIALOG_REQ_CONTEXT*>(request);
    *map = DS_CreateMapWithPairs(2, "id", static_cast<double>(r->m_Id), nullptr, "status",
                                 static_cast<double>(r->m_Status), nullptr);
    return Finish(r);
}

// The answer is "user#password" (or "user\0password"); the password leaves
// the request's memory as soon as the map holds it.
int ProcessLogin(HTTP_REQ_CONTEXT* request, void*, int32_t* map) {
    auto* r = static_cast<DIALOG_REQ_CONTEXT*>(request);
    char* user = AnswerPrefix(r, r->m_DataLength);
    const char* password = "";
    // The password starts one byte after the user name, past the separator. For "bob#pw" the
    // length is 3 and the size 7, so it starts at byte 4; for a bare "bob" with size 4 the test 4
    // < 4 fails and it stays empty.
    if (r->m_DataLength + 1 < r->m_DataSize && r->m_pData != nullptr)
        password = reinterpret_cast<const char*>(r->m_pData) + r->m_DataLength + 1;
    *map = DS_CreateMapWithPairs(4, "id", static_cast<double>(r->m_Id), nullptr, "username", 0.0,
                                 user != nullptr ? user : "", "password", 0.0, password, "status",
                                 static_cast<double>(r->m_Status), nullptr);
    MemoryManager::Free(user);
    // Must follow the creation of the map, because `password` points into this memory.
    if (r->m_pData != nullptr) std::memset(r->m_pData, 0, static_cast<size_t>(r->m_DataSize));
    return Finish(r);
}

HttpProcessCallback ProcessOf(DialogType type) {
    switch (type) {
    case DIALOG_MESSAGE: return ProcessMessage;
    case DIALOG_LOGIN: return ProcessLogin;
    // Text inputs and questions share this callback, so a question's answer arrives under "result"
    // and "value" as well.
    default: return ProcessText;
    }
}

int Queue(DialogType type, const char* text1, const char* text2, const char* text3) {
    auto* r = new DIALOG_REQ_CONTEXT(type, text1, text2, text3);
    // Read before the new request is linked in, since the queue is never empty afterwards. If
    // others are waiting, Finish gets to this request in its turn.
    const bool wasEmpty = s_queueHead == nullptr;
    r->m_pNextDialog = s_queueHead;
    s_queueHead = r;
    if (wasEmpty) ShowNext();
    return r->m_Id;
}

// Under "HttpMutex": the request list is shared with the transfers.
template <typename Complete>
void CompleteRequest(int id, char* text, Complete complete) {
    // Takes over `text` in either case: it is freed here or becomes the request's m_pData. A
    // second answer to the same id finds the state already done and is dropped.
    Mutex* mutex = Http_RequestMutex();
    mutex->Lock();
    DIALOG_REQ_CONTEXT* r = FindQueued(id);
    if (r == nullptr || r->m_State == HTTP_STATE_DONE) {
        MemoryManager::Free(text);  // an answer nobody waits for any more
    } else {
        MemoryManager::Free(r->m_pData);
        r->m_pData = reinterpret_cast<uint8_t*>(text);
        // The state turns done before `complete` has set the status and sizes; the mutex hides
        // that half-filled moment from other holders of the lock.
        r->m_State = HTTP_STATE_DONE;
        complete(r);
    }
    mutex->Unlock();
}

}  // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(DialogType type, const char* text1, const char* text2, const char* text3)
    : HTTP_REQ_CONTEXT(nullptr, 0, ProcessOf(type), nullptr, nullptr, false),
      m_pText1(MemoryManager_StrDup(text1)),
      m_pText2(MemoryManager_StrDup(text2)),
      m_pText3(MemoryManager_StrDup(text3)),
      m_Type(type) {}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
    Unqueue(m_Id);  // a request dropped unanswered (at shutdown) leaves the queue too
    MemoryManager::Free(m_pText1);
    MemoryManager::Free(m_pText2);
    MemoryManager::Free(m_pText3);
}

void InputQuery_SetCaption(const char* caption) {
    MemoryManager::Free(s_caption);
    s_caption = MemoryManager_StrDup(caption);
}

// The pointer lasts only until the next InputQuery_SetCaption, which frees the text behind it.
const char* InputQuery_GetCaption() { return s_caption != nullptr ? s_caption : ""; }

int InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText) {
    return Queue(DIALOG_TEXT_INPUT, caption, prompt, defaultText);
}
int InputQuery_ShowQuestionAsync(const char* caption, const char* text) {
    return Queue(DIALOG_QUESTION, caption, text, nullptr);
}
int InputQuery_ShowMessageAsync(const char* caption, const char* text) {
    return Queue(DIALOG_MESSAGE, caption, text, nullptr);
}
int InputQuery_GetLoginAsync(const char* userName, const char* password) {
    return Queue(DIALOG_LOGIN, userName, password, nullptr);
}

int InputQuery_QueueLength() {
    int n = 0;
    for (DIALOG_REQ_CONTEXT* r = s_queueHead; r != nullptr; r = r->m_pNextDialog) ++n;
    return n;
}

void InputQuery_SetResult(int requestId, int status, char* text) {
    CompleteRequest(requestId, text, [status, text](DIALOG_REQ_CONTEXT* r) {
        // The size counts the terminator and the length does not: "yes" gives length 3 and size 4.
        // A null text gives 0 for both, which AnswerPrefix turns into an empty string.
        const int length = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
        r->m_Status = status;
        r->m_DataSize = length + 1;
        r->m_DataLength = length;
        if (text == nullptr) r->m_DataSize = 0;
    });
}

// count is the user name's length; the "#" after it becomes the user name's
// terminator.
void InputQuery_SetLoginResult(int requestId, int count, char* text) {
    CompleteRequest(requestId, text, [count, text](DIALOG_REQ_CONTEXT* r) {
        // With "bob#pw" and a count of 3, the size is 7 and the length 3, byte 3 becomes the
        // terminator and the status ends up as 4. A count of 0 leaves the text uncut and the
        // status 0.
        const int size = text != nullptr ? static_cast<int>(std::strlen(text)) + 1 : 1;
        r->m_Status = count;
        r->m_DataSize = text != nullptr ? size : 0;
        r->m_DataLength = count >= 0 && count < size ? count : 0;
        if (count != 0 && text != nullptr && count < size) {
            text[count] = 0;
            r->m_Status = count + 1;
        }
    });
}
