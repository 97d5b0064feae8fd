#pragma once
// One frame's input bytes stamped with their frame and generation, the bit
// writer and reader of the peer protocol, and the difference coding that
// sends an input as its change against the one before it.
#include <cstddef>
#include <cstdint>

// One record holds at most 30 bytes, also when it carries the inputs of
// every player of a frame side by side.
constexpr int GAMEINPUT_MAX_BYTES = 30;
constexpr int GAMEINPUT_MAX_PLAYERS = 1;
constexpr int GAMEINPUT_MAX_TOTAL = GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS;

struct GameInput {
    static constexpr int NullFrame = -1;

    int32_t generation = -1;
    int32_t frame = NullFrame;
    int32_t size = 0;
    uint8_t bits[GAMEINPUT_MAX_TOTAL] = {};

    // size 1..30; bytes may be null (all zero).
    void Init(const uint8_t* bytes, int32_t newSize);
    bool Value(int i) const { return (bits[i / 8] & (1u << (i % 8))) != 0; }
    void Set(int i) { bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8)); }
    void Clear(int i) { bits[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8))); }
    void Erase();
    // Appends the readable form; returns the capacity left.
    size_t Describe(char* buf, size_t capacity, bool withHeader) const;
    // Logs each difference; generation and frame are skipped with bitsOnly.
    bool Equals(const GameInput& other, bool bitsOnly) const;
};

class BitVectorWriter {
public:
    BitVectorWriter(uint8_t* buffer, int32_t capacityBits) : _buffer(buffer), _size(capacityBits) {}
    void Write(uint32_t val, int number_of_bits);
    int32_t Offset() const { return _offset; }

private:
    uint8_t* _buffer;
    int32_t _size;
    int32_t _offset = 0;
};

class BitVectorReader {
public:
    BitVectorReader(const uint8_t* buffer, int32_t readableBits) : _buffer(buffer), _total_number_of_bits(readableBits) {}
    uint32_t Read(int number_of_bits);
    int32_t Offset() const { return _offset; }

private:
    const uint8_t* _buffer;
    int32_t _total_number_of_bits;
    int32_t _offset = 0;
};

// Writes `input` as its difference against `reference` (same size).
void EncodeInput(const GameInput& input, const GameInput& reference, BitVectorWriter& writer);
// Reads one difference; with apply, `reference` becomes the decoded input,
// without it the same bits are consumed and nothing changes.
void DecodeInput(GameInput& reference, BitVectorReader& reader, bool apply);
