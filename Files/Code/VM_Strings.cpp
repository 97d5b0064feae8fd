#include "Files/Code/VM_Strings.h"

#include <cstring>

#include "Files/Code/SharedString.h"
#include "Platform/MemoryManager.h"

SharedString* VM_ConcatStrings(const SharedString* left, const SharedString* right) {
    uint32_t leftLength = left && left->text ? SharedString_Length(left) : 0;
    uint32_t rightLength = right && right->text ? SharedString_Length(right) : 0;
    uint64_t length = static_cast<uint64_t>(leftLength) + rightLength;
    if (length >= 0x7FFFFFFFu) return SharedString_Create("");
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return SharedString_Create("");
    if (leftLength) std::memcpy(text, left->text, leftLength);
    if (rightLength) std::memcpy(text + leftLength, right->text, rightLength);
    text[length] = '\0';
    return SharedString_Adopt(text, static_cast<uint32_t>(length));
}

SharedString* VM_RepeatString(const SharedString* s, int32_t count) {
    uint32_t unit = s && s->text ? SharedString_Length(s) : 0;
    uint64_t length = count > 0 ? static_cast<uint64_t>(unit) * static_cast<uint64_t>(count) : 0;
    if (length >= 0x7FFFFFFFu) return SharedString_Create("");
    auto* text = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (text == nullptr) return SharedString_Create("");
    for (uint64_t at = 0; at < length; at += unit) std::memcpy(text + at, s->text, unit);
    text[length] = '\0';
    return SharedString_Adopt(text, static_cast<uint32_t>(length));
}

SharedString* VM_NewString(const char* text) { return SharedString_Create(text ? text : ""); }
