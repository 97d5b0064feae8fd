/*
 * Builds new strings by sizing the result first, filling one allocation and passing it to
 * SharedString_Adopt. Lengths are 64-bit until that last step, where they are narrowed to 32 bits,
 * which is why callers must check the limit beforehand.
 */
#include "Files/Code/VM_Strings.h"

#include <cstring>

#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"

namespace {
uint32_t TextLength(const SharedString* s) { return s && s->text ? SharedString_Length(s) : 0; }
} // namespace

uint64_t VM_JoinedLength(const SharedString* left, const SharedString* right) {
    // One side is widened before the addition, so two lengths near 2^32 cannot wrap.
    return static_cast<uint64_t>(TextLength(left)) + TextLength(right);
}

uint64_t VM_RepeatedLength(const SharedString* text, int32_t count) {
    return count > 0 ? static_cast<uint64_t>(TextLength(text)) * static_cast<uint64_t>(count) : 0;
}

SharedString* VM_ConcatStrings(const SharedString* left, const SharedString* right) {
    uint32_t leftLength = TextLength(left);
    uint32_t rightLength = TextLength(right);
    uint64_t length = VM_JoinedLength(left, right);
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return nullptr;
    // An empty side may have a null record, so its text is not touched.
    if (leftLength) std::memcpy(text, left->text, leftLength);
    if (rightLength) std::memcpy(text + leftLength, right->text, rightLength);
    text[length] = '\0';
    return SharedString_Adopt(text, static_cast<uint32_t>(length));
}

SharedString* VM_RepeatString(const SharedString* s, int32_t count) {
    uint32_t unit = TextLength(s);
    uint64_t length = VM_RepeatedLength(s, count);
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return nullptr;
    // An empty unit makes length 0, so the loop ends at once instead of never advancing. "ab"
    // three times copies at 0, 2 and 4.
    for (uint64_t at = 0; at < length; at += unit) std::memcpy(text + at, s->text, unit);
    text[length] = '\0';
    return SharedString_Adopt(text, static_cast<uint32_t>(length));
}

SharedString* VM_NewString(const char* text) { return SharedString_Create(text ? text : ""); }
