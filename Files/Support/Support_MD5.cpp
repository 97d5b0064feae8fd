#define OPENSSL_SUPPRESS_DEPRECATED
#include "Files/Support/Support_MD5.h"
#include <openssl/md5.h>

// The running hash is OpenSSL's plain MD5 state, kept inside our context so
// that no allocation is needed.
static_assert(sizeof(MD5_CTX) <= sizeof(MD5Context::state));

namespace {
MD5_CTX* State(MD5Context* context) { return reinterpret_cast<MD5_CTX*>(context->state); }
}  // namespace

void MD5_Init(MD5Context* context) {
    MD5_Init(State(context));
    for (uint8_t& b : context->digest) b = 0;
}

void MD5_Update(MD5Context* context, const void* bytes, uint32_t length) {
    if (bytes != nullptr && length > 0) MD5_Update(State(context), bytes, length);
}

void MD5_Final(MD5Context* context) { MD5_Final(context->digest, State(context)); }
