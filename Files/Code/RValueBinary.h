#pragma once
// The binary form of a value in buffers (game saves, the global-variable
// save): a sequence of typed buffer items, the kind word first.
#include <cstdint>

struct RValue;

// The typed items of a buffer as the binary form uses them (u32, s32, f64,
// string, u64); the buffer applies its own alignment and byte order. A
// buffer implements this over its typed read and write.
class IValueItemBuffer {
public:
    virtual ~IValueItemBuffer() = default;
    virtual bool WriteU32(uint32_t value) = 0;
    virtual bool WriteS32(int32_t value) = 0;
    virtual bool WriteF64(double value) = 0;
    virtual bool WriteU64(uint64_t value) = 0;
    // A null text is written as the buffer writes a missing string.
    virtual bool WriteString(const char* text) = 0;
    virtual bool ReadS32(int32_t* value) = 0;
    virtual bool ReadF64(double* value) = 0;
    virtual bool ReadU64(uint64_t* value) = 0;
    // A new memory-manager copy of a string item's text, or null when the
    // item is missing or not a string.
    virtual char* ReadString() = 0;
    // Bytes left to read.
    virtual uint64_t BytesLeft() const = 0;
};

// Stores the value; false when the buffer refused an item.
bool RValue_WriteToBuffer(const RValue* value, IValueItemBuffer* buffer);
// Loads a value into out (its previous content is not released; the flags
// word is left alone). False when the data ran short or was damaged; out is
// then still a valid value holding what could be read.
bool RValue_ReadFromBuffer(RValue* out, IValueItemBuffer* buffer);
