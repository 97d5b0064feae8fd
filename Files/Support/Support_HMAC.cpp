/*
 * Computes a keyed digest by running SHA-1 twice over one reused context. The key first becomes a
 * 64-byte block; an inner hash covers that block XORed with 0x36 and then the message, and an
 * outer hash covers the block XORed with 0x5C and then the inner digest. Every hash begins with a
 * reset and ends in HmacDigestBytes.
 */
#include "Files/Support/Support_HMAC.h"

#include <cstring>

#include "Files/Support/Support_SHA1.h"

namespace {

constexpr size_t kHmacBlock = 64;

// SHA-1's digest words as the 20 bytes they stand for (big-endian).
void HmacDigestBytes(SHA1Context* context, uint8_t (&out)[HMAC_SHA1_LENGTH]) {
    // This must come before the loop, which reads the finished digest words out of the context.
    SHA1_Result(context);
    for (size_t i = 0; i < 5; ++i) {
        const uint32_t word = context->Intermediate_Hash[i];
        out[4 * i] = static_cast<uint8_t>(word >> 24);
        out[4 * i + 1] = static_cast<uint8_t>(word >> 16);
        out[4 * i + 2] = static_cast<uint8_t>(word >> 8);
        out[4 * i + 3] = static_cast<uint8_t>(word);
    }
}

// SHA-1 takes at most 4 GiB a call; messages here are far shorter, but a
// longer one is fed in pieces rather than cut.
void HmacFeed(SHA1Context* context, const uint8_t* bytes, size_t length) {
    while (length > 0) {
        const uint32_t piece = length > 0x40000000u ? 0x40000000u : static_cast<uint32_t>(length);
        SHA1_Input(context, bytes, piece);
        bytes += piece;
        length -= piece;
    }
}

}  // namespace

void HMAC_SHA1(const void* key, size_t keyLength, const void* message, size_t messageLength,
               uint8_t (&out)[HMAC_SHA1_LENGTH]) {
    // The zeros pad a short key. A 64-byte key is copied as it is, while a 65-byte key becomes 20
    // digest bytes and 44 zeros.
    uint8_t block[kHmacBlock] = {};
    SHA1Context context;
    if (keyLength > kHmacBlock) {
        uint8_t hashed[HMAC_SHA1_LENGTH];
        SHA1_Reset(&context);
        HmacFeed(&context, static_cast<const uint8_t*>(key), keyLength);
        HmacDigestBytes(&context, hashed);
        std::memcpy(block, hashed, sizeof hashed);
    } else if (keyLength > 0) {
        // An empty key skips the copy, so key may then be null.
        std::memcpy(block, key, keyLength);
    }
    uint8_t pad[kHmacBlock];
    for (size_t i = 0; i < kHmacBlock; ++i) pad[i] = block[i] ^ 0x36;
    uint8_t inner[HMAC_SHA1_LENGTH];
    SHA1_Reset(&context);
    SHA1_Input(&context, pad, kHmacBlock);
    HmacFeed(&context, static_cast<const uint8_t*>(message), messageLength);
    HmacDigestBytes(&context, inner);
    // The second pad starts again from block, not from pad, which still carries the first XOR.
    for (size_t i = 0; i < kHmacBlock; ++i) pad[i] = block[i] ^ 0x5C;
    SHA1_Reset(&context);
    SHA1_Input(&context, pad, kHmacBlock);
    SHA1_Input(&context, inner, HMAC_SHA1_LENGTH);
    HmacDigestBytes(&context, out);
}
