#define OPENSSL_SUPPRESS_DEPRECATED
#include "Files/Support/Support_SHA1.h"
#include <openssl/sha.h>

// The running hash is OpenSSL's plain SHA-1 state, kept inside our context
// so that no allocation is needed.
static_assert(sizeof(SHA_CTX) <= sizeof(SHA1Context::state));

namespace {
SHA_CTX* State(SHA1Context* context) { return reinterpret_cast<SHA_CTX*>(context->state); }
}  // namespace

void SHA1_Reset(SHA1Context* context) {
    SHA1_Init(State(context));
    context->Intermediate_Hash[0] = 0x67452301u;
    context->Intermediate_Hash[1] = 0xEFCDAB89u;
    context->Intermediate_Hash[2] = 0x98BADCFEu;
    context->Intermediate_Hash[3] = 0x10325476u;
    context->Intermediate_Hash[4] = 0xC3D2E1F0u;
    context->Length_Low = 0;
    context->Length_High = 0;
    context->Computed = false;
    context->Corrupted = false;
}

void SHA1_Input(SHA1Context* context, const void* bytes, uint32_t length) {
    if (length == 0 || bytes == nullptr) return;
    if (context->Computed || context->Corrupted) {
        context->Corrupted = true;
        return;
    }
    const uint64_t bits = (uint64_t{context->Length_High} << 32 | context->Length_Low);
    const uint64_t added = uint64_t{length} * 8;
    if (bits + added < bits) {
        context->Corrupted = true;
        return;
    }
    context->Length_Low = static_cast<uint32_t>(bits + added);
    context->Length_High = static_cast<uint32_t>((bits + added) >> 32);
    SHA1_Update(State(context), bytes, length);
}

bool SHA1_Result(SHA1Context* context) {
    if (context->Corrupted) return false;
    if (!context->Computed) {
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1_Final(digest, State(context));
        for (int i = 0; i < 5; ++i) {
            context->Intermediate_Hash[i] = uint32_t{digest[4 * i]} << 24 | uint32_t{digest[4 * i + 1]} << 16 |
                                            uint32_t{digest[4 * i + 2]} << 8 | digest[4 * i + 3];
        }
        context->Computed = true;
    }
    return true;
}
