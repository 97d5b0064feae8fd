#pragma once
// SHA-1 (RFC 3174) with the reference implementation's state flags: input
// after the result, or a message longer than 2^64 bits, corrupts the
// context. After a successful SHA1_Result the digest is the five words of
// Intermediate_Hash (printed big-endian).
#include <cstdint>

struct SHA1Context {
    uint32_t Intermediate_Hash[5];
    uint32_t Length_Low;  // message length in bits
    uint32_t Length_High;
    bool Computed;
    bool Corrupted;
    alignas(8) unsigned char state[96];  // the running hash
};

void SHA1_Reset(SHA1Context* context);
void SHA1_Input(SHA1Context* context, const void* bytes, uint32_t length);
bool SHA1_Result(SHA1Context* context);
