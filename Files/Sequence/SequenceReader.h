#pragma once
// A cursor over sequence and curve records inside the game image. The file
// is outside input: every read is checked against the bytes the record may
// use (its chunk), every count against the bytes left before a loop runs,
// and the first fault reports the chunk damaged and stops the reading.
#include <cstdint>

struct SeqReader {
    uint8_t* begin;  // first byte the records may use
    uint8_t* end;    // one past the last
    uint8_t* at;     // the cursor
    const char* chunk;  // the tag named in a damage report
    bool ok = true;

    uint64_t Left() const { return ok && at <= end ? static_cast<uint64_t>(end - at) : 0; }
    // A pointer to `length` checked bytes at the cursor, which moves past them; null on a fault.
    uint8_t* Take(uint64_t length);
    int32_t I32();
    uint32_t U32();
    float F32();
    // A text reference (null for 0); a reference outside the file is damage.
    const char* Text();
    // A count of entries each at least `each` bytes long: a negative count
    // is 0, a count the bytes left cannot hold is damage (0).
    int32_t Count(uint64_t each);
    // Rounds the cursor up to a multiple of 4 counted from the file's first byte.
    void AlignToFile();
    // Moves the cursor to a file offset inside the range.
    bool Seek(uint32_t fileOffset);
    // Reports the damage once; the reading stops.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// A frame or length is a finite number not below 0.
bool Seq_ValidTime(float value);
