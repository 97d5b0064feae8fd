// Reference-counted script texts.
#include "Files/Code/SharedString.h"

#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/RValueConvert.h"
#include "Files/Code/TextBuffer.h"
#include "Platform/MemoryManager.h"

uint32_t g_StringLengthLimit = STRING_MAX_LENGTH;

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
    if (!(s->length & SHAREDSTRING_BORROWED)) MemoryManager::Free(s->text);
    s->text = nullptr;
    s->length = 0;
    MemoryManager::Free(s);
}

void RValue_InitString(RValue* v, const char* text) {
    v->str = SharedString_Create(text);
    v->kind = KIND_STRING;
}

void RValue_AssignString(RValue* v, const char* text) {
    RValue_Free(v);
    RValue_InitString(v, text);
}

void RValue_InitBorrowedString(RValue* v, const char* text) {
    uint32_t length = text ? (static_cast<uint32_t>(std::strlen(text)) | SHAREDSTRING_BORROWED) : 0;
    v->str = NewRecord(const_cast<char*>(text), length);
    v->kind = KIND_STRING;
}

void RValue_SetSharedString(RValue* v, SharedString* s) {
    RValue_Free(v);
    if (s) SharedString_AddRef(s);
    v->str = s;
    v->kind = KIND_STRING;
}

void RValue_ConcatString(RValue* left, const RValue* right) {
    SharedString* a = left->str;
    SharedString* b = right->str;
    uint32_t lengthA = SharedString_Length(a);
    uint32_t lengthB = SharedString_Length(b);
    char* text = static_cast<char*>(MemoryManager::Alloc(uint64_t(lengthA) + lengthB + 1, __FILE__, __LINE__, false));
    if (text) {
        if (a && a->text) std::memcpy(text, a->text, lengthA);
        if (b && b->text) std::memcpy(text + lengthA, b->text, lengthB);
        text[lengthA + lengthB] = 0;
    }
    left->str = SharedString_Adopt(text, text ? lengthA + lengthB : 0);
    left->kind = KIND_STRING;
    if (a) SharedString_Release(a);
}

void String_RepeatInto(RValue* countValue, const RValue* stringValue) {
    const char* text = RValue_Kind(stringValue) == KIND_STRING ? SharedString_Text(stringValue->str) : "";
    int32_t count = RValue_ToInt32(countValue);
    TextBuffer buffer;
    for (int32_t i = 0; i < count; ++i) buffer.Append(text);
    RValue_AssignString(countValue, buffer.Text());
}
