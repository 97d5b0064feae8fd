// Reference-counted script texts.
#include "Files/Code/SharedString.h"

#include <cstring>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/TextBuffer.h"
#include "Platform/MemoryManager.h"

// Checked where strings are joined or repeated; SharedString_Create and SharedString_Adopt do not
// look at it.
uint32_t g_StringLengthLimit = STRING_MAX_LENGTH;

// The record starts with one reference, the caller's. On null the text still belongs to the
// caller, which is why Create and Adopt free it themselves.
static SharedString* NewRecord(char* text, uint32_t length) {
    auto* s = static_cast<SharedString*>(MemoryManager::Alloc(sizeof(SharedString), __FILE__, __LINE__, true));
    if (!s) return nullptr;
    s->text = text;
    s->refCount = 1;
    s->length = length;
    return s;
}

SharedString* SharedString_Create(const char* text) {
    char* copy = MemoryManager_StrDup(text);
    SharedString* s = NewRecord(copy, copy ? static_cast<uint32_t>(std::strlen(copy)) : 0);
    if (!s) MemoryManager::Free(copy);
    return s;
}

// Takes the text over in either case, even when it returns null, so the caller must not free it.
// The length is stored unmeasured and leaves out the terminating zero.
SharedString* SharedString_Adopt(char* text, uint32_t length) {
    SharedString* s = NewRecord(text, length);
    if (!s) MemoryManager::Free(text);
    return s;
}

void SharedString_Release(SharedString* s) {
    // The count is atomic, so a release on the collector's thread and a copy
    // or release on the main thread cannot lose an update; the release that
    // reaches 0 is the only one left touching the record.
    if (std::atomic_ref<int32_t>(s->refCount).fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The borrowed mark is a bit of length, so it has to be tested before length is cleared.
    if (!(s->length & SHAREDSTRING_BORROWED)) MemoryManager::Free(s->text);
    s->text = nullptr;
    s->length = 0;
    MemoryManager::Free(s);
}

void RValue_InitString(RValue* v, const char* text) {
    v->str = SharedString_Create(text);
    v->kind = KIND_STRING;
}

// The text must not be the one v holds, because v is freed before the text is copied.
void RValue_AssignString(RValue* v, const char* text) {
    RValue_Free(v);
    RValue_InitString(v, text);
}

// The text is not copied and must outlive every holder of the record; the mark in length keeps the
// last release from freeing it.
void RValue_InitBorrowedString(RValue* v, const char* text) {
    uint32_t length = text ? (static_cast<uint32_t>(std::strlen(text)) | SHAREDSTRING_BORROWED) : 0;
    v->str = NewRecord(const_cast<char*>(text), length);
    v->kind = KIND_STRING;
}

// Adds a reference of its own and leaves the caller's alone. The caller must really hold one,
// since v is freed first and may have been another holder of s.
void RValue_SetSharedString(RValue* v, SharedString* s) {
    RValue_Free(v);
    if (s) SharedString_AddRef(s);
    v->str = s;
    v->kind = KIND_STRING;
}

// On every false return left keeps its old string. The sum is formed in 64 bits, so it cannot wrap
// round to a small number and pass the limit.
bool RValue_ConcatString(RValue* left, const RValue* right) {
    SharedString* a = left->str;
    SharedString* b = right->str;
    uint32_t lengthA = SharedString_Length(a);
    uint32_t lengthB = SharedString_Length(b);
    uint64_t length = uint64_t(lengthA) + lengthB;
    if (length > g_StringLengthLimit) {
        ErrorHook_Report("RValue_ConcatString :: the result would be %llu bytes long, more than a string can hold",
                         static_cast<unsigned long long>(length));
        return false;
    }
    char* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (!text) return false;
    if (a && a->text) std::memcpy(text, a->text, lengthA);
    if (b && b->text) std::memcpy(text + lengthA, b->text, lengthB);
    text[length] = 0;
    SharedString* joined = SharedString_Adopt(text, static_cast<uint32_t>(length));
    if (!joined) return false;
    left->str = joined;
    left->kind = KIND_STRING;
    // Released last because left and right may share one record, whose text is needed until both
    // halves are copied.
    if (a) SharedString_Release(a);
    return true;
}

// The count's value also receives the result: 3 with "ab" becomes "ababab". A count of zero or
// less, or a value that is not a string, gives an empty string.
bool String_RepeatInto(RValue* countValue, const RValue* stringValue) {
    const char* text = RValue_Kind(stringValue) == KIND_STRING ? SharedString_Text(stringValue->str) : "";
    int32_t count = RValue_ToInt32(countValue);
    uint64_t length = count > 0 ? uint64_t(std::strlen(text)) * uint64_t(count) : 0;
    if (length > g_StringLengthLimit) {
        ErrorHook_Report("String_RepeatInto :: the result would be %llu bytes long, more than a string can hold",
                         static_cast<unsigned long long>(length));
        return false;
    }
    TextBuffer buffer;
    // The length test ends the loop at once for an empty text, however large the count.
    for (int32_t i = 0; i < count && uint64_t(buffer.length) < length; ++i) buffer.Append(text);
    // An append whose memory was not there left the text short.
    if (uint64_t(buffer.length) != length) return false;
    SharedString* repeated = SharedString_Create(buffer.Text());
    if (!repeated) return false;
    // The count is given up only once the new string exists, so a failure before this does not
    // replace it.
    RValue_Free(countValue);
    countValue->str = repeated;
    countValue->kind = KIND_STRING;
    return true;
}
