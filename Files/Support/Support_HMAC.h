#pragma once
// HMAC (RFC 2104) over SHA-1: a keyed digest, for ids derived from a secret
// that must not be recoverable from them.
#include <cstddef>
#include <cstdint>

constexpr size_t HMAC_SHA1_LENGTH = 20;

// The 20-byte HMAC-SHA-1 of the message under the key (a key longer than a
// SHA-1 block is hashed first, as the RFC says).
void HMAC_SHA1(const void* key, size_t keyLength, const void* message, size_t messageLength,
               uint8_t (&out)[HMAC_SHA1_LENGTH]);
