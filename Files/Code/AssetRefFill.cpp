#include "Files/Code/AssetRefFill.h"

#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A query may hand back tens of thousands of handles: four at a time, each
// is built with a few vector operations where the plain loop spends a dozen
// instructions on it.
namespace {

#if defined(__SSE2__)
// The second half of every handle: its flags and kind, in both lanes.
__m128i HandleTail() {
    RValue tail;
    RValue_InitRef(&tail, 0, 0);
    return _mm_set_epi32(int32_t(tail.kind), int32_t(tail.flags), int32_t(tail.kind), int32_t(tail.flags));
}

// Writes four handles at out: each payload is its index in the low word and
// its code (0x1000000 | kind) in the high.
inline void StoreFour(RValue* out, __m128i index, __m128i code, __m128i tail) {
    const __m128i first = _mm_unpacklo_epi32(index, code);
    const __m128i second = _mm_unpackhi_epi32(index, code);
    auto* dst = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(dst, _mm_unpacklo_epi64(first, tail));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi64(first, tail));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi64(second, tail));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi64(second, tail));
}
#endif

}  // namespace

void AssetRef_FillFromKeys(RValue* out, const int32_t* keys, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i tail = HandleTail();
    const __m128i indexMask = _mm_set1_epi32(0xFFFFFF);
    const __m128i assetBase = _mm_set1_epi32(int32_t(REFKIND_ASSET_BASE));
    for (; i + 4 <= count; i += 4) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i));
        StoreFour(out + i, _mm_and_si128(k, indexMask), _mm_or_si128(_mm_srli_epi32(k, 24), assetBase), tail);
    }
#endif
    for (; i < count; ++i) {
        const auto key = static_cast<uint32_t>(keys[i]);
        RValue_InitRef(out + i, REFKIND_ASSET_BASE | (key >> 24), int32_t(key & 0xFFFFFFu));
    }
}

void AssetRef_FillOfKind(RValue* out, int32_t kind, const int32_t* indices, int32_t count) {
    const uint32_t code = REFKIND_ASSET_BASE | static_cast<uint32_t>(kind);
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i tail = HandleTail();
    const __m128i codes = _mm_set1_epi32(int32_t(code));
    for (; i + 4 <= count; i += 4) {
        StoreFour(out + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), codes, tail);
    }
#endif
    for (; i < count; ++i) RValue_InitRef(out + i, code, indices[i]);
}
