#include "Files/Support/Support_BitOps.h"

namespace {

uint32_t SmearRight(uint32_t v) {
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v;
}

}  // namespace

uint32_t NextPowerOfTwo(uint32_t n) { return SmearRight(n - 1) + 1; }

uint32_t Log2Floor(uint32_t n) {
    static const uint32_t kDeBruijn[32] = {0, 9,  1,  10, 13, 21, 2,  29, 11, 14, 16, 18, 22, 25, 3, 30,
                                           8, 12, 20, 28, 15, 17, 24, 7,  19, 27, 23, 6,  26, 5,  4, 31};
    return kDeBruijn[(SmearRight(n) * 0x07C4ACDDu) >> 27];
}
