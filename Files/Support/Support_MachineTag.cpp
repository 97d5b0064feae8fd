#include "Files/Support/Support_MachineTag.h"
#include "Files/Support/Support_SHA1.h"
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kBlock = 64;
constexpr size_t kDigest = 20;
const char kKey[] = "Quoxel secure map machine binding, version 1";

void Digest(SHA1Context* context, uint8_t (&out)[kDigest]) {
    SHA1_Result(context);
    for (size_t i = 0; i < 5; ++i) {
        const uint32_t word = context->Intermediate_Hash[i];
        out[4 * i] = static_cast<uint8_t>(word >> 24);
        out[4 * i + 1] = static_cast<uint8_t>(word >> 16);
        out[4 * i + 2] = static_cast<uint8_t>(word >> 8);
        out[4 * i + 3] = static_cast<uint8_t>(word);
    }
}

// HMAC-SHA1(key, message || counter).
void Hmac(const char* message, uint8_t counter, uint8_t (&out)[kDigest]) {
    uint8_t inner[kBlock] = {};
    uint8_t outer[kBlock] = {};
    std::memcpy(inner, kKey, sizeof kKey - 1);
    std::memcpy(outer, kKey, sizeof kKey - 1);
    for (size_t i = 0; i < kBlock; ++i) {
        inner[i] ^= 0x36;
        outer[i] ^= 0x5C;
    }
    SHA1Context context;
    uint8_t innerDigest[kDigest];
    SHA1_Reset(&context);
    SHA1_Input(&context, inner, kBlock);
    SHA1_Input(&context, message, static_cast<uint32_t>(std::strlen(message)));
    SHA1_Input(&context, &counter, 1);
    Digest(&context, innerDigest);
    SHA1_Reset(&context);
    SHA1_Input(&context, outer, kBlock);
    SHA1_Input(&context, innerDigest, kDigest);
    Digest(&context, out);
}

}  // namespace

void MachineTag_Derive(const char* machineId, char (&out)[MACHINE_TAG_LENGTH + 1]) {
    static const char kHex[] = "0123456789abcdef";
    size_t written = 0;
    for (uint8_t counter = 1; counter <= 2; ++counter) {
        uint8_t block[kDigest];
        Hmac(machineId != nullptr ? machineId : "", counter, block);
        for (uint8_t byte : block) {
            out[written++] = kHex[byte >> 4];
            out[written++] = kHex[byte & 15];
        }
    }
    out[written] = '\0';
}
