/*
 * Reads little-endian numbers, text references and counts through a cursor that is confined to one
 * chunk's byte range. The number reads go through Take, which checks the range before moving the
 * cursor. The first fault clears `ok`, after which reads return zero or null without moving, so a
 * caller can read a whole record and test `ok` once before using it.
 */
#include "Files/Sequence/SequenceReader.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Files/Runner/GameFileChunks.h"
#include "Files/Runner/GameImage.h"

uint8_t* SeqReader::Take(uint64_t length) {
    if (!ok) return nullptr;
    // Comparing with the bytes left, rather than adding to the cursor, keeps a huge length from
    // overflowing the pointer.
    if (at < begin || at > end || length > static_cast<uint64_t>(end - at)) {
        Fail("record runs past the end of the chunk");
        return nullptr;
    }
    uint8_t* start = at;
    at += length;
    return start;
}

int32_t SeqReader::I32() {
    const uint8_t* p = Take(4);
    return p ? ReadI32LE(p) : 0;
}

uint32_t SeqReader::U32() {
    const uint8_t* p = Take(4);
    return p ? ReadU32LE(p) : 0;
}

float SeqReader::F32() {
    const uint8_t* p = Take(4);
    return p ? ReadF32LE(p) : 0.0f;
}

const char* SeqReader::Text() {
    const uint32_t offset = U32();
    // Null comes back both for no text and for a fault; `ok` tells them apart.
    if (!ok || offset == 0) return nullptr;
    const char* text = nullptr;
    if (!GameImage_Text(offset, &text)) {
        Fail("text reference %u outside the file", offset);
        return nullptr;
    }
    return text;
}

int32_t SeqReader::Count(uint64_t each) {
    const int32_t count = I32();
    if (!ok || count <= 0) return 0;
    // Dividing avoids overflow in count times size. With 40 bytes left and 12 each, 3 passes and 4
    // is damage. `each` must not be 0.
    if (static_cast<uint64_t>(count) > Left() / each) {
        Fail("a count of %d cannot fit in the %llu bytes left", count, static_cast<unsigned long long>(Left()));
        return 0;
    }
    return count;
}

void SeqReader::AlignToFile() {
    if (!ok || GameImage == nullptr) return;
    const uint64_t offset = static_cast<uint64_t>(at - GameImage);
    // Offset 13 rounds up to 16, while 16 stays.
    const uint64_t aligned = (offset + 3) & ~uint64_t(3);
    if (aligned - offset > Left()) {
        Fail("record runs past the end of the chunk");
        return;
    }
    at += aligned - offset;
}

bool SeqReader::Seek(uint32_t fileOffset) {
    if (!ok || GameImage == nullptr) return false;
    uint8_t* target = GameImage + fileOffset;
    if (fileOffset >= GameImageSize || target < begin || target >= end) {
        Fail("record offset %u outside the chunk", fileOffset);
        return false;
    }
    at = target;
    return true;
}

void SeqReader::Fail(const char* format, ...) {
    // Later faults are dropped, so only the first cause is reported.
    if (!ok) return;
    ok = false;
    char text[256];
    va_list list;
    va_start(list, format);
    std::vsnprintf(text, sizeof text, format, list);
    va_end(list);
    GameFile_ReportDamage("%s chunk: %s", chunk, text);
}

bool Seq_ValidTime(float value) { return std::isfinite(value) && value >= 0; }
