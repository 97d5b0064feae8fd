#include "Files/Code/AssetRefFill.h"

#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void FillOne(RValue* out, uint32_t key) { RValue_InitRef(out, REFKIND_ASSET_BASE | (key >> 24), int32_t(key & 0xFFFFFFu)); }

}  // namespace

// A query may hand back tens of thousands of keys: four at a time, each
// handle is built with a few vector operations where the plain loop spends a
// dozen instructions on it.
void AssetRef_FillFromKeys(RValue* out, const int32_t* keys, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    RValue tail;
    RValue_InitRef(&tail, 0, 0);
    // The second half of every handle: its flags and kind, in both lanes.
    const __m128i flagsAndKind = _mm_set_epi32(int32_t(tail.kind), int32_t(tail.flags), int32_t(tail.kind), int32_t(tail.flags));
    const __m128i indexMask = _mm_set1_epi32(0xFFFFFF);
    const __m128i assetBase = _mm_set1_epi32(int32_t(REFKIND_ASSET_BASE));
    for (; i + 4 <= count; i += 4) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i));
        const __m128i index = _mm_and_si128(k, indexMask);
        const __m128i code = _mm_or_si128(_mm_srli_epi32(k, 24), assetBase);
        // Each payload is its index in the low word and its code in the high.
        const __m128i first = _mm_unpacklo_epi32(index, code);
        const __m128i second = _mm_unpackhi_epi32(index, code);
        auto* dst = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(dst, _mm_unpacklo_epi64(first, flagsAndKind));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi64(first, flagsAndKind));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi64(second, flagsAndKind));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi64(second, flagsAndKind));
    }
#endif
    for (; i < count; ++i) FillOne(out + i, static_cast<uint32_t>(keys[i]));
}
