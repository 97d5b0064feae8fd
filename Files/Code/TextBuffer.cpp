/*
 * Builds a text in a block that grows by about half whenever a piece and its terminating zero do
 * not fit. Growth copies into a new block and frees the old one. When no block can be had, or its
 * size would pass INT32_MAX, the piece is dropped and the buffer stays as it was.
 */
#include "Files/Code/TextBuffer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Files/Code/RValueText.h"
#include "Platform/MemoryManager.h"

TextBuffer::~TextBuffer() { Free(); }

void TextBuffer::Free() {
    MemoryManager::Free(data);
    data = nullptr;
    capacity = 0;
    length = 0;
}

void TextBuffer::Append(const char* text) {
    if (!text) return;
    int64_t n = static_cast<int64_t>(std::strlen(text));
    if (int64_t(capacity) - 1 - length <= n) {
        int64_t needed = int64_t(length) + n + 1;
        int64_t grown = (capacity == 0 ? n + 1 : capacity) * 3 / 2;
        // Half as much again may still be too small: with capacity 9, length 5 and 10 new bytes,
        // 13 is below the 16 needed, so 24 is taken.
        if (grown < needed) grown = needed * 3 / 2;
        if (grown > INT32_MAX) return;
        char* block = static_cast<char*>(MemoryManager::Alloc(grown, __FILE__, __LINE__, false));
        if (!block) return;
        if (data) std::memcpy(block, data, capacity);
        else block[0] = 0;
        MemoryManager::Free(data);
        data = block;
        capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(data + length, text, n + 1);
    length += static_cast<int32_t>(n);
}

void TextBuffer::AppendInt(int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters and the zero.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRId64, value);
    Append(digits);
}

TextBuffer& TextBuffer::AppendValue(const RValue* value) {
    size_t renderedCapacity = 256;
    char* rendered = static_cast<char*>(MemoryManager::Alloc(renderedCapacity, __FILE__, __LINE__, true));
    if (!rendered) return *this;
    char* cursor = rendered;
    // The block, cursor and capacity are passed by address so that the call can change them;
    // afterwards the text is read through `rendered`.
    RValue_AppendText(&cursor, &rendered, &renderedCapacity, value);
    // Counts the terminating zero, unlike `n` in Append, so the length below grows by one less.
    int64_t needed = static_cast<int64_t>(std::strlen(rendered)) + 1;
    if (int64_t(capacity) - 1 - length < needed) {
        int64_t grown = (capacity == 0 ? needed : int64_t(capacity)) * 3 / 2;
        if (grown < int64_t(length) + needed) grown = (int64_t(length) + needed) * 3 / 2;
        char* block = grown <= INT32_MAX ? static_cast<char*>(MemoryManager::Alloc(grown, __FILE__, __LINE__, false)) : nullptr;
        if (!block) {
            MemoryManager::Free(rendered);
            return *this;
        }
        if (data) std::memcpy(block, data, static_cast<size_t>(capacity));
        MemoryManager::Free(data);
        data = block;
        capacity = static_cast<int32_t>(grown);
    }
    std::memcpy(data + length, rendered, static_cast<size_t>(needed));
    length += static_cast<int32_t>(needed - 1);
    MemoryManager::Free(rendered);
    return *this;
}
