#pragma once
// MD5 (RFC 1321). After MD5_Final the 16 digest bytes are in digest.
#include <cstdint>

struct MD5Context {
    alignas(8) unsigned char state[96];  // the running hash
    uint8_t digest[16];
};

void MD5_Init(MD5Context* context);
void MD5_Update(MD5Context* context, const void* bytes, uint32_t length);
void MD5_Final(MD5Context* context);
