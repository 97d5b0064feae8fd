#pragma once
// Immutable script texts shared by reference counting. Copying a string value
// only raises the count; the record and its text are freed by the release
// that brings the count to 0. A borrowed text (bit 31 of length) belongs to
// someone else and is never freed with the record.
#include <atomic>
#include <cstdint>

struct RValue;

constexpr uint32_t SHAREDSTRING_BORROWED = 0x80000000u;

// Longest text a string holds: its block, the terminating zero included, is
// the largest block the memory manager hands out.
constexpr uint32_t STRING_MAX_LENGTH = 0x7FFFFFFEu;
// The longest text the runtime makes: STRING_MAX_LENGTH, which tests lower
// to reach the limit without gigabytes. A join, repetition or built text
// longer than it is reported, never made.
extern uint32_t g_StringLengthLimit;

struct SharedString {
    char* text;        // zero-terminated, may be null (the empty string)
    int32_t refCount;  // touched only through the atomic helpers below
    uint32_t length;   // bytes in the low 31 bits; bit 31 = borrowed text
};
static_assert(sizeof(SharedString) == 16, "SharedString is a 16-byte record");

// Counts are atomic because values can be released on the collector's thread
// while the main thread copies them.
inline void SharedString_AddRef(SharedString* s) {
    std::atomic_ref<int32_t>(s->refCount).fetch_add(1, std::memory_order_relaxed);
}
inline int32_t SharedString_RefCount(const SharedString* s) {
    return std::atomic_ref<int32_t>(const_cast<SharedString*>(s)->refCount).load(std::memory_order_acquire);
}
inline uint32_t SharedString_Length(const SharedString* s) { return s ? (s->length & ~SHAREDSTRING_BORROWED) : 0; }
inline bool SharedString_IsBorrowed(const SharedString* s) { return (s->length & SHAREDSTRING_BORROWED) != 0; }
// The text of a record, "" for a missing record or text.
inline const char* SharedString_Text(const SharedString* s) { return (s && s->text) ? s->text : ""; }

// A new record (count 1) holding a memory-manager copy of the text (null for null).
SharedString* SharedString_Create(const char* text);
// A new record (count 1) taking ownership of a memory-manager text of that length.
SharedString* SharedString_Adopt(char* text, uint32_t length);
// Drops one reference; frees the record (and its text unless borrowed) at 0.
void SharedString_Release(SharedString* s);

// The value becomes a string with a new record copying the text; flags and
// the previous content are left alone.
void RValue_InitString(RValue* v, const char* text);
// Releases the value, clears it, then as RValue_InitString (flags end as 0).
void RValue_AssignString(RValue* v, const char* text);
// A new record whose text is the given pointer itself, never freed.
void RValue_InitBorrowedString(RValue* v, const char* text);
// Releases and clears the value, then refers to the stored record (count + 1).
void RValue_SetSharedString(RValue* v, SharedString* s);
// left = left text followed by right text (both string values). False, with
// left unchanged, when the join is longer than a string can hold (reported)
// or its memory cannot be had (the memory manager's report).
bool RValue_ConcatString(RValue* left, const RValue* right);
// The count value becomes a string holding the string value's text repeated.
// False, with the count value unchanged, as RValue_ConcatString fails.
bool String_RepeatInto(RValue* countValue, const RValue* stringValue);
