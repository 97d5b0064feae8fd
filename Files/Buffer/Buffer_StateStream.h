#pragma once
// Typed values of a saved-state stream (a saved game, its camera and input
// blocks) over a buffer: every value goes through the buffer's own typed
// write and read, so it sits at the buffer's alignment. A number that lies
// whole before the buffer's end is read in place (IBuffer::TakeAligned),
// the bytes the typed read would take.
//
// Reading never trusts the stream: a value that is not there, a wrap buffer
// starting its block again, or a count that the bytes left cannot hold
// marks the stream failed, and every later read gives 0 without touching
// the buffer. A reader checks Ok() once at the end of a block.
#include <cstdint>

#include "Files/Code/RValueBinary.h"

class IBuffer;

class BufferStateStream : public IValueItemBuffer {
public:
    explicit BufferStateStream(IBuffer* buffer) : m_buffer(buffer) {}

    // ---- Writing ----
    void S16(int32_t value);
    void S32(int32_t value);
    void U32(uint32_t value);
    void F32(float value);
    void F64(double value);
    void Flag(bool value) { S32(value ? 1 : 0); }
    // Null is written as the empty text.
    void Text(const char* text);

    // ---- Reading ----
    int32_t ReadS16();
    int32_t ReadS32();
    uint32_t ReadU32();
    float ReadF32();
    double ReadF64Value();
    bool ReadFlag() { return ReadS32() > 0; }
    // A new memory-manager copy of the next text (the caller frees it), or
    // null once the stream failed.
    char* ReadText();
    // A count of items that each take at least bytesEach bytes; negative
    // counts and counts the rest of the buffer cannot hold fail the stream
    // and give 0.
    int32_t ReadCount(int32_t bytesEach);
    // A value in its binary form. Kinds that cannot come back from a stream
    // (objects, methods, pointers of another run) load as undefined; a kind
    // word no value has fails the stream.
    void ReadValue(RValue* out);

    bool Ok() const { return !m_failed; }
    void Fail() { m_failed = true; }
    IBuffer* Buffer() const { return m_buffer; }

    // The item interface of the binary value form.
    bool WriteU32(uint32_t value) override;
    bool WriteS32(int32_t value) override;
    bool WriteF64(double value) override;
    bool WriteU64(uint64_t value) override;
    bool WriteString(const char* text) override;
    bool ReadS32(int32_t* value) override;
    bool ReadF64(double* value) override;
    bool ReadU64(uint64_t* value) override;
    char* ReadString() override;
    uint64_t BytesLeft() const override;

private:
    bool Put(int type, RValue* value);
    // Reads one value of the type into out (a number, or a text for
    // strings); false, and the stream failed, when it was not there.
    bool Get(int type, RValue* out);
    // Reads the next value in place; false, nothing read, when the stream
    // failed or the bytes need the typed read.
    template <typename T>
    bool TakeInPlace(T* value);

    IBuffer* m_buffer;
    bool m_failed = false;
};
