#include "Files/Support/Support_Random.h"
#include <cstdlib>

namespace {

// Seed 0 until randomize, random_set_seed or the rollback layer reseeds it.
RandomState s_random = [] {
    RandomState initial{};
    uint32_t x = 0;
    for (uint32_t& word : initial.state) {
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    return initial;
}();

}  // namespace

uint32_t Random_SetSeed(uint32_t seed) {
    s_random.seed = seed;
    uint32_t x = seed;
    for (uint32_t& word : s_random.state) {
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    s_random.index = 0;
    return seed;
}

uint32_t Random_GetSeed() { return s_random.seed; }

uint32_t Random_Next() {
    uint32_t* s = s_random.state;
    const uint32_t i = s_random.index;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    s[i] = b ^ c;
    const uint32_t d = (s[i] << 5) & 0xDA442D20u;
    s_random.index = (i + 15) & 15;
    a = s[s_random.index];
    s[s_random.index] = a ^ (a << 2) ^ d ^ c ^ (b << 18) ^ (c << 28);
    return s[s_random.index];
}

double Random_Real(double x) {
    const double unit = Random_Next() * (1.0 / 4294967296.0);
    return x == 1.0 ? unit : unit * x;
}

uint32_t Random_Int(int32_t n) {
    const uint32_t next = Random_Next();
    // |INT_MIN| is taken as an unsigned value, so no negation overflows.
    const uint32_t range = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return range == 0 ? 0 : next % range;
}

void Random_SaveState(RandomState* out) {
    if (out != nullptr) *out = s_random;
}

void Random_RestoreState(const RandomState* in) {
    if (in == nullptr) return;
    s_random = *in;
    s_random.index &= 15;
}
