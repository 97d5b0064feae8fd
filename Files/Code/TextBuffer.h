#pragma once
// A growable zero-terminated text owned by its user; error, call-stack and
// value texts are built with it.
#include <cstdint>

struct RValue;

struct TextBuffer {
    char* data = nullptr;   // memory-manager block, null before the first append
    int32_t capacity = 0;   // bytes in the block
    int32_t length = 0;     // bytes of text before the terminating zero

    TextBuffer() = default;
    ~TextBuffer();
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    void Append(const char* text);
    void AppendInt(int64_t value);
    // Appends the value's text form (numbers as integers or with two
    // decimals, containers walked); returns the buffer so appends chain.
    TextBuffer& AppendValue(const RValue* value);
    // The text, "" before the first append.
    const char* Text() const { return data ? data : ""; }
    // Frees the block; the buffer is empty again.
    void Free();
};
