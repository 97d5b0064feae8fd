// The contest in its plain form and in AVX2 and AVX-512 forms, chosen once
// by what the processor reports. The vector forms are one loop over vectors
// of four or eight neurons, written with the compiler's generic vectors so
// that each width is compiled for its own instruction set. Each lane keeps
// the first smallest distance of the neurons that lane sees, with its neuron
// number; the lanes are then merged as the plain loop would have met them:
// the smallest value, on a tie the lowest neuron number. Every neuron's
// values are rounded as in the plain form: the one product, the decayed
// frequency, is stored as well as added, so the compiler cannot fuse it
// into a multiply-add, and the forms are tested bit for bit against the
// plain one.
#include "Files/Sprite/NeuQuantContest.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kNeurons = NeuQuantNetwork::kSize;
constexpr int kFixedNeurons = NeuQuantNetwork::kSpecials;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = kBeta * 1024.0;

void FavourNearest(NeuQuantNetwork& net, int nearest) {
    net.frequency[nearest] += kBeta;
    net.bias[nearest] -= kBetaGamma;
}

#if defined(__x86_64__)

// The first of the lanes' winners: the smallest value, the lowest neuron
// number among the lanes that hold it. Selects and minima, no branches: which
// lane wins is as good as random from sample to sample.
template <int kLanes>
[[gnu::always_inline]] inline int FirstSmallest(const double* values, const double* neurons) {
    double best = values[0];
    for (int l = 1; l < kLanes; ++l) best = values[l] < best ? values[l] : best;
    double at = kNeurons;
    for (int l = 0; l < kLanes; ++l) {
        const double candidate = values[l] == best ? neurons[l] : kNeurons;
        at = candidate < at ? candidate : at;
    }
    return static_cast<int>(at);
}

// The decay frequency -= beta x frequency, then bias += beta x gamma x
// frequency, in fewer operations with the same bits: beta is a power of two,
// so beta x frequency is exact and frequency - beta x frequency is the one
// rounding of frequency x (1 - beta), which is what frequency x (1 - beta)
// gives; beta x gamma is 1, whose product is exact.
constexpr double kDecay = 1.0 - kBeta;
static_assert(kBetaGamma == 1.0, "the bias update adds the frequency itself");

template <int kLanes>
struct ContestVectors {
    typedef double Value __attribute__((vector_size(kLanes * sizeof(double))));
    typedef int64_t Mask __attribute__((vector_size(kLanes * sizeof(double))));
};

// Vectors are handed by reference: these helpers are inlined into each
// width's own function, and by value a vector would cross a call in the
// default instruction set's convention.
template <class Vector>
[[gnu::always_inline]] inline void LoadLanes(Vector& v, const double* at) {
    std::memcpy(&v, at, sizeof v);
}

template <class Vector>
[[gnu::always_inline]] inline void StoreLanes(double* at, const Vector& v) {
    std::memcpy(at, &v, sizeof v);
}

template <class Vector>
[[gnu::always_inline]] inline void BroadcastLanes(Vector& v, double value) {
    for (size_t l = 0; l < sizeof v / sizeof(double); ++l) v[l] = value;
}

// |n - c| of each lane: the sign bit cleared.
template <int kLanes>
[[gnu::always_inline]] inline void Distance(typename ContestVectors<kLanes>::Value& d, const double* channel,
                                            const typename ContestVectors<kLanes>::Value& colour) {
    using Mask = typename ContestVectors<kLanes>::Mask;
    LoadLanes(d, channel);
    d -= colour;
    Mask bits = reinterpret_cast<Mask>(d);
    bits &= INT64_MAX;
    d = reinterpret_cast<typename ContestVectors<kLanes>::Value>(bits);
}

// The sample's colour, and the lanes' first smallest distances and biased
// distances so far with their neurons' numbers (as doubles, so that one
// select moves them).
template <int kLanes>
struct ContestLanes {
    typename ContestVectors<kLanes>::Value blue, green, red;
    typename ContestVectors<kLanes>::Value bestDistance, bestBiased, nearest, winner, neuron;
};

// One vector of neurons, i.. i + kLanes - 1.
template <int kLanes>
[[gnu::always_inline]] inline void ContestStep(NeuQuantNetwork& net, int i, ContestLanes<kLanes>& lanes) {
    using Value = typename ContestVectors<kLanes>::Value;
    Value blue, green, red, bias, frequency;
    Distance<kLanes>(blue, net.blue + i, lanes.blue);
    Distance<kLanes>(green, net.green + i, lanes.green);
    Distance<kLanes>(red, net.red + i, lanes.red);
    const Value distance = blue + green + red;
    LoadLanes(bias, net.bias + i);
    const Value biased = distance - bias;
    const auto closer = distance < lanes.bestDistance;
    const auto better = biased < lanes.bestBiased;
    lanes.bestDistance = closer ? distance : lanes.bestDistance;
    lanes.nearest = closer ? lanes.neuron : lanes.nearest;
    lanes.bestBiased = better ? biased : lanes.bestBiased;
    lanes.winner = better ? lanes.neuron : lanes.winner;
    lanes.neuron += kLanes;
    LoadLanes(frequency, net.frequency + i);
    frequency *= kDecay;
    bias += frequency;
    StoreLanes(net.frequency + i, frequency);
    StoreLanes(net.bias + i, bias);
}

template <int kLanes>
[[gnu::always_inline]] inline int Contest(NeuQuantNetwork& net, double blue, double green, double red) {
    static_assert(kLanes > kFixedNeurons && kNeurons % kLanes == 0, "the fixed neurons lie in the first vector");
    ContestLanes<kLanes> lanes;
    BroadcastLanes(lanes.blue, blue);
    BroadcastLanes(lanes.green, green);
    BroadcastLanes(lanes.red, red);
    BroadcastLanes(lanes.nearest, kFixedNeurons);
    BroadcastLanes(lanes.winner, kFixedNeurons);
    // In the first vector nothing is below minus infinity in the fixed
    // neurons' lanes, so they never win; those lanes then start afresh.
    for (int l = 0; l < kLanes; ++l) {
        lanes.neuron[l] = l;
        lanes.bestDistance[l] = lanes.bestBiased[l] = l < kFixedNeurons ? -INFINITY : FLT_MAX;
    }
    ContestStep(net, 0, lanes);
    lanes.bestDistance = lanes.bestDistance == -INFINITY ? FLT_MAX : lanes.bestDistance;
    lanes.bestBiased = lanes.bestBiased == -INFINITY ? FLT_MAX : lanes.bestBiased;
    for (int i = kLanes; i < kNeurons; i += kLanes) ContestStep(net, i, lanes);
    double values[kLanes], neurons[kLanes];
    StoreLanes(values, lanes.bestDistance);
    StoreLanes(neurons, lanes.nearest);
    FavourNearest(net, FirstSmallest<kLanes>(values, neurons));
    StoreLanes(values, lanes.bestBiased);
    StoreLanes(neurons, lanes.winner);
    return FirstSmallest<kLanes>(values, neurons);
}

__attribute__((target("avx2"))) int ContestAvx2(NeuQuantNetwork& net, double blue, double green, double red) {
    return Contest<4>(net, blue, green, red);
}

__attribute__((target("avx512f"))) int ContestAvx512(NeuQuantNetwork& net, double blue, double green, double red) {
    return Contest<8>(net, blue, green, red);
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
