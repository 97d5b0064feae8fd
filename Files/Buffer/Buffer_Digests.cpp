// Digests (MD5, SHA-1, CRC-32) over the sized region and base64 over the
// used region. The digests reach up to the size, past the used size; in a
// wrap buffer their region runs round the end as often as its length asks.
#include "Files/Buffer/Buffer_Copy.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/SharedString.h"
#include "Files/Support/Support_Base64.h"
#include "Files/Support/Support_CRC32.h"
#include "Files/Support/Support_MD5.h"
#include "Files/Support/Support_SHA1.h"
#include "Platform/MemoryManager.h"
#include <algorithm>
#include <cstdio>

namespace {

// Hands the sized region to `feed` in contiguous pieces.
template <typename Feed>
void ForEachSizedPiece(const IBuffer& buffer, int offset, int size, Feed feed) {
    // With nothing to feed the callback is not called, so the caller's digest keeps its initial
    // state.
    if (buffer.m_Size <= 0) return;
    int64_t length = size < 0 ? buffer.m_Size : size;
    int64_t at;
    if (buffer.m_Type == BUFFER_WRAP) {
        // Adding the size before the second % brings a negative offset into range: -3 in a block
        // of 10 becomes 7.
        at = ((static_cast<int64_t>(offset) % buffer.m_Size) + buffer.m_Size) % buffer.m_Size;
    } else {
        at = std::clamp(offset, 0, buffer.m_Size - 1);
        length = std::min<int64_t>(length, buffer.m_Size - at);
    }
    // Outside a wrap buffer the length was cut to the end, so one piece is enough. In a wrap
    // buffer of 10, offset 7 and length 25 give pieces of 3, 10, 10 and 2.
    while (length > 0) {
        const int64_t piece = std::min<int64_t>(length, buffer.m_Size - at);
        feed(buffer.m_pData + at, static_cast<uint32_t>(piece));
        length -= piece;
        at = (at + piece) % buffer.m_Size;
    }
}

}  // namespace

void IBuffer::MD5(RValue* out, int offset, int size) {
    // Leaves out untouched for an empty block, whereas SHA1 and CRC32 go on and answer for zero
    // bytes.
    if (m_Size <= 0) return;
    MD5Context context;
    MD5_Init(&context);
    ForEachSizedPiece(*this, offset, size, [&](const uint8_t* bytes, uint32_t n) { MD5_Update(&context, bytes, n); });
    MD5_Final(&context);
    // Two hex digits for each of the 16 digest bytes plus the terminator. Each snprintf also
    // writes a terminator, which the next one overwrites.
    char text[33];
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", context.digest[i]);
    RValue_AssignString(out, text);
}

void IBuffer::SHA1(RValue* out, int offset, int size) {
    SHA1Context context;
    SHA1_Reset(&context);
    ForEachSizedPiece(*this, offset, size, [&](const uint8_t* bytes, uint32_t n) { SHA1_Input(&context, bytes, n); });
    if (!SHA1_Result(&context)) return;
    char text[41];
    // The digest is held as five 32-bit words, so printing each as an eight-digit number puts its
    // high byte first whatever the host's byte order.
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.Intermediate_Hash[i]);
    RValue_AssignString(out, text);
}

void IBuffer::CRC32(RValue* out, int offset, int size) {
    // The running value goes from piece to piece, so a region that wraps gives one checksum. It is
    // answered as the last update left it; an empty block gives 4294967295.
    uint32_t crc = 0xFFFFFFFFu;
    ForEachSizedPiece(*this, offset, size, [&](const uint8_t* bytes, uint32_t n) {
        crc = CRC32_BufferUpdate(bytes, static_cast<int>(n), crc);
    });
    // Releases what out held before the plain initialisation overwrites it.
    RValue_Free(out);
    RValue_InitReal(out, crc);
}

void IBuffer::Base64Encode(RValue* out, int offset, int size) {
    if (!UsedRegion(&offset, &size)) {
        RValue_AssignString(out, "");
        return;
    }
    // Four characters for every three bytes begun, plus the terminator: 5 bytes give 4 * 2 + 1 =
    // 9.
    const int64_t textSize = 4 * ((static_cast<int64_t>(size) + 2) / 3) + 1;
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(textSize), __FILE__, __LINE__, false));
    if (text == nullptr || textSize > INT32_MAX ||
        Base64_Encode(m_pData + offset, size, text, static_cast<int>(textSize)) < 0) {
        MemoryManager::Free(text);
        RValue_AssignString(out, "");
        return;
    }
    RValue_AssignString(out, text);
    MemoryManager::Free(text);
}

bool IBuffer::Base64Decode(const char* text, int destinationOffset, int size) {
    if (text == nullptr) return false;
    const int decodedLength = Base64_DecodedLength(text);
    if (decodedLength <= 0) return false;
    // Decoded into a block of its own first, so that the shared copy can then apply this buffer's
    // grow, wrap or clip rule.
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<uint64_t>(decodedLength), __FILE__, __LINE__, true));
    if (block == nullptr) return false;
    Base64_Decode(text, decodedLength, block, false);
    Buffer_CopyMemoryIn(this, block, decodedLength, 0, size, destinationOffset, m_Type == BUFFER_GROW,
                        m_Type == BUFFER_WRAP, false);
    MemoryManager::Free(block);
    // True means the text decoded to something; the answer of the copy is not looked at, so this
    // holds even when no byte could be placed.
    return true;
}
