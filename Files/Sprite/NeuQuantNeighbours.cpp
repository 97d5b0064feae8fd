// The neighbours' moves. The AVX2 form moves four neighbours on one side at
// a time with the plain form's operations in the plain form's order (no
// fused multiply-add), and leaves a side's last few neurons to the plain step.
#include "Files/Sprite/NeuQuantNeighbours.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

struct Reach {
    int lo, hi;
};

Reach ReachOf(int rad, int winner) {
    const int fixed = NeuQuantNetwork::kSpecials - 1;
    return {winner - rad > fixed ? winner - rad : fixed, winner + rad < NeuQuantNetwork::kSize ? winner + rad : NeuQuantNetwork::kSize};
}

void Move(NeuQuantNetwork& net, int neuron, double blue, double green, double red, double by) {
    net.blue[neuron] -= by * (net.blue[neuron] - blue);
    net.green[neuron] -= by * (net.green[neuron] - green);
    net.red[neuron] -= by * (net.red[neuron] - red);
}

#if defined(__x86_64__)

// Neurons first.. first + 3 move by the lanes of `by`.
__attribute__((target("avx2"), always_inline)) inline void MoveFour(NeuQuantNetwork& net, int first, __m256d b,
                                                                    __m256d g, __m256d r, __m256d by) {
    double* channels[3] = {net.blue + first, net.green + first, net.red + first};
    const __m256d colour[3] = {b, g, r};
    for (int c = 0; c < 3; ++c) {
        const __m256d n = _mm256_loadu_pd(channels[c]);
        _mm256_storeu_pd(channels[c], _mm256_sub_pd(n, _mm256_mul_pd(by, _mm256_sub_pd(n, colour[c]))));
    }
}

__attribute__((target("avx2"))) void NeighboursAvx2(NeuQuantNetwork& net, int rad, int winner, double blue,
                                                    double green, double red, const double* factors) {
    const Reach reach = ReachOf(rad, winner);
    const __m256d b = _mm256_set1_pd(blue), g = _mm256_set1_pd(green), r = _mm256_set1_pd(red);
    // Upward: neuron winner + 1 + q, lanes in q order.
    const int above = reach.hi - (winner + 1);
    int q = 0;
    for (; q + 4 <= above; q += 4) MoveFour(net, winner + 1 + q, b, g, r, _mm256_loadu_pd(factors + q));
    for (; q < above; ++q) Move(net, winner + 1 + q, blue, green, red, factors[q]);
    // Downward: neuron winner - 1 - q; the lowest address takes the largest q.
    const int below = (winner - 1) - reach.lo;
    q = 0;
    for (; q + 4 <= below; q += 4)
        MoveFour(net, winner - 4 - q, b, g, r, _mm256_permute4x64_pd(_mm256_loadu_pd(factors + q), 0x1B));
    for (; q < below; ++q) Move(net, winner - 1 - q, blue, green, red, factors[q]);
}

#endif

}  // namespace

void NeuQuant_NeighbourFactors(int rad, double alpha, double* factors) {
    const double radSquared = static_cast<double>(rad) * rad;
    for (int q = 0; q < rad; ++q) factors[q] = alpha * (radSquared - static_cast<double>(q) * q) / radSquared;
}

void NeuQuant_NeighboursPortable(NeuQuantNetwork& net, int rad, int winner, double blue, double green, double red,
                                 const double* factors) {
    const Reach reach = ReachOf(rad, winner);
    int up = winner + 1, down = winner - 1;
    for (int q = 0; up < reach.hi || down > reach.lo; ++q) {
        if (up < reach.hi) Move(net, up++, blue, green, red, factors[q]);
        if (down > reach.lo) Move(net, down--, blue, green, red, factors[q]);
    }
}

NeuQuantNeighbours NeuQuant_NeighboursAvx2() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return NeighboursAvx2;
#endif
    return nullptr;
}

NeuQuantNeighbours NeuQuant_BestNeighbours() {
    static const NeuQuantNeighbours best = [] {
        if (NeuQuantNeighbours n = NeuQuant_NeighboursAvx2()) return n;
        return &NeuQuant_NeighboursPortable;
    }();
    return best;
}
