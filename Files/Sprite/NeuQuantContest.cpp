// The contest in its plain form and in AVX2 and AVX-512 forms, chosen once
// by what the processor reports. The vector forms keep, in each lane, the
// first smallest distance of the neurons that lane sees, with its neuron
// number; the lanes are then merged as the plain loop would have met them:
// the smallest value, on a tie the lowest neuron number. No fused
// multiply-add is used, so every neuron's values round as in the plain form.
#include "Files/Sprite/NeuQuantContest.h"

#include <cfloat>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr int kNeurons = NeuQuantNetwork::kSize;
constexpr int kFixedNeurons = NeuQuantNetwork::kSpecials;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = kBeta * 1024.0;

void FavourNearest(NeuQuantNetwork& net, int nearest) {
    net.frequency[nearest] += kBeta;
    net.bias[nearest] -= kBetaGamma;
}

// The first of the lanes' winners: the smallest value, the lowest neuron
// number among equal ones.
int FirstSmallest(const double* values, const double* neurons, int lanes) {
    double best = values[0], at = neurons[0];
    for (int l = 1; l < lanes; ++l)
        if (values[l] < best || (values[l] == best && neurons[l] < at)) best = values[l], at = neurons[l];
    return static_cast<int>(at);
}

#if defined(__x86_64__)

// The lanes' first smallest distances and biased distances so far, with
// their neurons' numbers (as doubles, so one blend moves them).
struct LanesAvx2 {
    __m256d bestDistance, bestBiased, nearest, winner;
};
struct LanesAvx512 {
    __m512d bestDistance, bestBiased, nearest, winner;
};

// One vector of neurons, i.. i + 3; the first one masks out the fixed neurons.
template <bool kFirst>
__attribute__((target("avx2"), always_inline)) inline void StepAvx2(NeuQuantNetwork& net, int i, __m256d b, __m256d g,
                                                                    __m256d r, LanesAvx2& lanes) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d db = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_load_pd(net.blue + i), b));
    const __m256d dg = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_load_pd(net.green + i), g));
    const __m256d dr = _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_load_pd(net.red + i), r));
    const __m256d distance = _mm256_add_pd(_mm256_add_pd(db, dg), dr);
    __m256d bias = _mm256_load_pd(net.bias + i);
    const __m256d biased = _mm256_sub_pd(distance, bias);
    const __m256d neuron = _mm256_add_pd(_mm256_set1_pd(i), _mm256_setr_pd(0, 1, 2, 3));
    __m256d closer = _mm256_cmp_pd(distance, lanes.bestDistance, _CMP_LT_OQ);
    __m256d better = _mm256_cmp_pd(biased, lanes.bestBiased, _CMP_LT_OQ);
    if constexpr (kFirst) {
        const __m256d valid = _mm256_castsi256_pd(_mm256_setr_epi64x(0, 0, 0, -1));
        closer = _mm256_and_pd(valid, closer);
        better = _mm256_and_pd(valid, better);
    }
    lanes.bestDistance = _mm256_blendv_pd(lanes.bestDistance, distance, closer);
    lanes.nearest = _mm256_blendv_pd(lanes.nearest, neuron, closer);
    lanes.bestBiased = _mm256_blendv_pd(lanes.bestBiased, biased, better);
    lanes.winner = _mm256_blendv_pd(lanes.winner, neuron, better);
    __m256d frequency = _mm256_load_pd(net.frequency + i);
    frequency = _mm256_sub_pd(frequency, _mm256_mul_pd(_mm256_set1_pd(kBeta), frequency));
    bias = _mm256_add_pd(bias, _mm256_mul_pd(_mm256_set1_pd(kBetaGamma), frequency));
    _mm256_store_pd(net.frequency + i, frequency);
    _mm256_store_pd(net.bias + i, bias);
}

__attribute__((target("avx2"))) int ContestAvx2(NeuQuantNetwork& net, double blue, double green, double red) {
    const __m256d b = _mm256_set1_pd(blue), g = _mm256_set1_pd(green), r = _mm256_set1_pd(red);
    LanesAvx2 lanes = {_mm256_set1_pd(FLT_MAX), _mm256_set1_pd(FLT_MAX), _mm256_set1_pd(kFixedNeurons),
                            _mm256_set1_pd(kFixedNeurons)};
    StepAvx2<true>(net, 0, b, g, r, lanes);
    for (int i = 4; i < kNeurons; i += 4) StepAvx2<false>(net, i, b, g, r, lanes);
    alignas(32) double values[4], neurons[4];
    _mm256_store_pd(values, lanes.bestDistance);
    _mm256_store_pd(neurons, lanes.nearest);
    FavourNearest(net, FirstSmallest(values, neurons, 4));
    _mm256_store_pd(values, lanes.bestBiased);
    _mm256_store_pd(neurons, lanes.winner);
    return FirstSmallest(values, neurons, 4);
}

// As StepAvx2, eight neurons at a time.
template <bool kFirst>
__attribute__((target("avx512f"), always_inline)) inline void StepAvx512(NeuQuantNetwork& net, int i, __m512d b,
                                                                         __m512d g, __m512d r, LanesAvx512& lanes) {
    const __m512d db = _mm512_abs_pd(_mm512_sub_pd(_mm512_load_pd(net.blue + i), b));
    const __m512d dg = _mm512_abs_pd(_mm512_sub_pd(_mm512_load_pd(net.green + i), g));
    const __m512d dr = _mm512_abs_pd(_mm512_sub_pd(_mm512_load_pd(net.red + i), r));
    const __m512d distance = _mm512_add_pd(_mm512_add_pd(db, dg), dr);
    __m512d bias = _mm512_load_pd(net.bias + i);
    const __m512d biased = _mm512_sub_pd(distance, bias);
    const __m512d neuron = _mm512_add_pd(_mm512_set1_pd(i), _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7));
    const __mmask8 valid = kFirst ? 0xF8 : 0xFF;
    const __mmask8 closer = _mm512_mask_cmp_pd_mask(valid, distance, lanes.bestDistance, _CMP_LT_OQ);
    const __mmask8 better = _mm512_mask_cmp_pd_mask(valid, biased, lanes.bestBiased, _CMP_LT_OQ);
    lanes.bestDistance = _mm512_mask_mov_pd(lanes.bestDistance, closer, distance);
    lanes.nearest = _mm512_mask_mov_pd(lanes.nearest, closer, neuron);
    lanes.bestBiased = _mm512_mask_mov_pd(lanes.bestBiased, better, biased);
    lanes.winner = _mm512_mask_mov_pd(lanes.winner, better, neuron);
    __m512d frequency = _mm512_load_pd(net.frequency + i);
    frequency = _mm512_sub_pd(frequency, _mm512_mul_pd(_mm512_set1_pd(kBeta), frequency));
    bias = _mm512_add_pd(bias, _mm512_mul_pd(_mm512_set1_pd(kBetaGamma), frequency));
    _mm512_store_pd(net.frequency + i, frequency);
    _mm512_store_pd(net.bias + i, bias);
}

__attribute__((target("avx512f"))) int ContestAvx512(NeuQuantNetwork& net, double blue, double green, double red) {
    const __m512d b = _mm512_set1_pd(blue), g = _mm512_set1_pd(green), r = _mm512_set1_pd(red);
    LanesAvx512 lanes = {_mm512_set1_pd(FLT_MAX), _mm512_set1_pd(FLT_MAX), _mm512_set1_pd(kFixedNeurons),
                            _mm512_set1_pd(kFixedNeurons)};
    StepAvx512<true>(net, 0, b, g, r, lanes);
    for (int i = 8; i < kNeurons; i += 8) StepAvx512<false>(net, i, b, g, r, lanes);
    alignas(64) double values[8], neurons[8];
    _mm512_store_pd(values, lanes.bestDistance);
    _mm512_store_pd(neurons, lanes.nearest);
    FavourNearest(net, FirstSmallest(values, neurons, 8));
    _mm512_store_pd(values, lanes.bestBiased);
    _mm512_store_pd(neurons, lanes.winner);
    return FirstSmallest(values, neurons, 8);
}

#endif

}  // namespace

int NeuQuant_ContestPortable(NeuQuantNetwork& net, double blue, double green, double red) {
    // The distances and the decay run over the whole network, the fixed
    // neurons too, so that they are whole vectors: the search leaves the
    // fixed neurons out and nothing reads their frequency or bias.
    double distance[kNeurons], biased[kNeurons];
    for (int i = 0; i < kNeurons; ++i) {
        distance[i] = std::fabs(net.blue[i] - blue) + std::fabs(net.green[i] - green) + std::fabs(net.red[i] - red);
        biased[i] = distance[i] - net.bias[i];
    }
    double bestDistance = FLT_MAX, bestBiasedDistance = FLT_MAX;
    int best = kFixedNeurons, bestBiased = kFixedNeurons;
    for (int i = kFixedNeurons; i < kNeurons; ++i) {
        if (distance[i] < bestDistance) bestDistance = distance[i], best = i;
        if (biased[i] < bestBiasedDistance) bestBiasedDistance = biased[i], bestBiased = i;
    }
    for (int i = 0; i < kNeurons; ++i) {
        net.frequency[i] -= kBeta * net.frequency[i];
        net.bias[i] += kBetaGamma * net.frequency[i];
    }
    FavourNearest(net, best);
    return bestBiased;
}

NeuQuantContest NeuQuant_ContestAvx2() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return ContestAvx2;
#endif
    return nullptr;
}

NeuQuantContest NeuQuant_ContestAvx512() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512f")) return ContestAvx512;
#endif
    return nullptr;
}

NeuQuantContest NeuQuant_BestContest() {
    static const NeuQuantContest best = [] {
        if (NeuQuantContest c = NeuQuant_ContestAvx512()) return c;
        if (NeuQuantContest c = NeuQuant_ContestAvx2()) return c;
        return &NeuQuant_ContestPortable;
    }();
    return best;
}
