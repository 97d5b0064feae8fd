// GameInput, the bit vectors and the difference coding of inputs.
#include "multiplayer/lib/GameInput.h"

#include <cstdio>
#include <cstring>

#include "multiplayer/lib/RollbackLog.h"

// Zeroes the whole array before copying, so bytes past the given size never hold leftovers from an
// earlier input. Frame and generation go back to -1, and the caller stamps them afterwards if it
// needs them.
void GameInput::Init(const uint8_t* bytes, int32_t newSize) {
    int32_t new_size = newSize;
    ROLLBACK_ASSERT(new_size);
    ROLLBACK_ASSERT(new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS);
    generation = -1;
    frame = NullFrame;
    size = newSize;
    memset(bits, 0, sizeof bits);
    if (bytes != nullptr) memcpy(bits, bytes, static_cast<size_t>(newSize));
}

// Clears the bits alone; size, frame and generation stay.
void GameInput::Erase() { memset(bits, 0, sizeof bits); }

size_t GameInput::Describe(char* buf, size_t capacity, bool withHeader) const {
    ROLLBACK_ASSERT(buf);
    ROLLBACK_ASSERT(size);
    // Text is added after what the buffer already holds, so it must start as a valid string, empty
    // or not.
    size_t used = strnlen(buf, capacity);
    auto append = [&](const char* text) {
        size_t n = strlen(text);
        // Cuts the text to leave room for the closing zero. With capacity 10 and 7 used, a text of
        // 4 is cut to 2, leaving 9 used and the zero in the last place.
        if (used + n + 1 > capacity) n = capacity > used + 1 ? capacity - used - 1 : 0;
        memcpy(buf + used, text, n);
        used += n;
        if (used < capacity) buf[used] = '\0';
    };
    char head[96];
    if (withHeader)
        snprintf(head, sizeof head, "(gen: %d, frame: %d, size: %d, bits:", generation, frame, size);
    else
        snprintf(head, sizeof head, "(size:%d, bits:", size);
    append(head);
    // Bits are printed lowest first within each byte, so a byte of 5 reads 10100000.
    for (int i = 0; i < size * 8; ++i) {
        if (i % 8 == 0) append(" ");
        append(Value(i) ? "1" : "0");
    }
    append(")");
    return capacity > used ? capacity - used : 0;
}

// Goes on after a mismatch so that the log names each kind of difference, not just the first.
bool GameInput::Equals(const GameInput& other, bool bitsOnly) const {
    ROLLBACK_ASSERT(size && other.size);
    bool equal = true;
    if (!bitsOnly && generation != other.generation) {
        Rollback_Log("generations don't match: %d, %d\n", generation, other.generation);
        equal = false;
    }
    if (!bitsOnly && frame != other.frame) {
        Rollback_Log("frames don't match: %d, %d\n", frame, other.frame);
        equal = false;
    }
    if (size != other.size) {
        Rollback_Log("sizes don't match: %d, %d\n", size, other.size);
        equal = false;
    }
    // Only the bytes both inputs have are compared; a size mismatch has already made the result
    // false.
    int n = size < other.size ? size : other.size;
    if (memcmp(bits, other.bits, static_cast<size_t>(n)) != 0) {
        Rollback_Log("bits don't match\n");
        equal = false;
    }
    return equal;
}

// Stores the lowest bit first and may cross a byte edge. Writing 5 in 3 bits at offset 6 sets bit
// 6, clears bit 7 and sets bit 0 of the next byte. Zero bits are cleared explicitly, so the buffer
// need not be zeroed beforehand.
void BitVectorWriter::Write(uint32_t val, int number_of_bits) {
    ROLLBACK_ASSERT(number_of_bits <= 8);
    ROLLBACK_ASSERT(val < (1u << number_of_bits));
    ROLLBACK_ASSERT((_offset + number_of_bits) <= _size);
    for (int i = 0; i < number_of_bits; ++i, ++_offset) {
        uint8_t mask = static_cast<uint8_t>(1u << (_offset % 8));
        if ((val >> i) & 1u)
            _buffer[_offset / 8] |= mask;
        else
            _buffer[_offset / 8] &= static_cast<uint8_t>(~mask);
    }
}

// Mirrors Write: the first bit read becomes the lowest bit of the result.
uint32_t BitVectorReader::Read(int number_of_bits) {
    ROLLBACK_ASSERT(number_of_bits <= 8);
    ROLLBACK_ASSERT((_offset + number_of_bits) <= _total_number_of_bits);
    uint32_t val = 0;
    for (int i = 0; i < number_of_bits; ++i, ++_offset)
        if (_buffer[_offset / 8] & (1u << (_offset % 8))) val |= 1u << i;
    return val;
}

namespace {

constexpr uint32_t kModeBits = 0, kModeBytes = 1, kModeRaw = 2;

// Up to 2 bytes have bit indices 0 to 15, which fit in 4 bits; the largest input, 30 bytes, ends
// at index 239 and fits in 8. Encoder and decoder both derive the width from the size, so it is
// never sent.
int BitIndexWidth(int32_t size) { return size * 8 <= 16 ? 4 : 8; }
int ByteIndexWidth(int32_t size) { return size <= 16 ? 4 : 8; }

}  // namespace

// A single 0 bit stands for an unchanged input; otherwise a 1 is followed by a 2-bit mode and its
// data.
void EncodeInput(const GameInput& input, const GameInput& reference, BitVectorWriter& writer) {
    int32_t n = input.size;
    if (memcmp(input.bits, reference.bits, static_cast<size_t>(n)) == 0) {
        writer.Write(0, 1);
        return;
    }
    writer.Write(1, 1);
    int changedBits = 0, changedBytes = 0;
    for (int k = 0; k < n; ++k) {
        uint8_t diff = input.bits[k] ^ reference.bits[k];
        if (diff != 0) ++changedBytes;
        changedBits += __builtin_popcount(diff);
    }
    int w0 = BitIndexWidth(n), w1 = ByteIndexWidth(n);
    int bitCost = changedBits * (w0 + 1), byteCost = changedBytes * (w1 + 8), rawCost = n * 8;
    // For 4 bytes with one changed bit the figures are 9, 12 and 32, so bits are sent. Two changed
    // bits in one byte give 18, 12 and 32, so the byte is sent. Four changed bits in four bytes
    // give 36, 48 and 32, so everything is sent raw.
    if (bitCost < rawCost && bitCost < byteCost) {
        writer.Write(kModeBits, 2);
        for (int j = 0; j < n * 8; ++j) {
            if (input.Value(j) == reference.Value(j)) continue;
            // A 1 announces another entry and the 0 after the loop ends the list, so no count is
            // needed.
            writer.Write(1, 1);
            writer.Write(static_cast<uint32_t>(j), w0);
            writer.Write(input.Value(j) ? 1 : 0, 1);
        }
        writer.Write(0, 1);
    } else if (byteCost < rawCost) {
        writer.Write(kModeBytes, 2);
        for (int k = 0; k < n; ++k) {
            if (input.bits[k] == reference.bits[k]) continue;
            writer.Write(1, 1);
            writer.Write(static_cast<uint32_t>(k), w1);
            writer.Write(input.bits[k], 8);
        }
        writer.Write(0, 1);
    } else {
        writer.Write(kModeRaw, 2);
        for (int k = 0; k < n; ++k) writer.Write(input.bits[k], 8);
    }
}

// The size of the reference sets the index widths and the raw length, so it must equal the size
// the encoder used.
void DecodeInput(GameInput& reference, BitVectorReader& reader, bool apply) {
    if (reader.Read(1) == 0) return;
    int32_t n = reference.size;
    int w0 = BitIndexWidth(n), w1 = ByteIndexWidth(n);
    uint32_t mode = reader.Read(2);
    if (mode == kModeBits) {
        while (reader.Read(1) != 0) {
            uint32_t j = reader.Read(w0);
            uint32_t value = reader.Read(1);
            // An index past the input is read but never applied.
            if (!apply || j >= static_cast<uint32_t>(n * 8)) continue;
            if (value)
                reference.Set(static_cast<int>(j));
            else
                reference.Clear(static_cast<int>(j));
        }
    } else if (mode == kModeBytes) {
        while (reader.Read(1) != 0) {
            uint32_t k = reader.Read(w1);
            uint32_t byte = reader.Read(8);
            // A 4-bit index can reach 15 even when the input has 3 bytes, so the index is checked
            // before the store.
            if (apply && k < static_cast<uint32_t>(n)) reference.bits[k] = static_cast<uint8_t>(byte);
        }
    } else if (mode == kModeRaw) {
        for (int k = 0; k < n; ++k) {
            uint32_t byte = reader.Read(8);
            if (apply) reference.bits[k] = static_cast<uint8_t>(byte);
        }
    }
}
