#pragma once
// The NeuQuant network's neurons and its contest, the step every learning
// sample pays for over the whole network. The contest has a portable form
// and wider-vector forms for processors that have them; all give the same
// bits (the same double operations on each neuron, in the same order).

// Each array is one channel or field of all neurons, so a loop over the
// neurons reads whole vectors.
struct NeuQuantNetwork {
    static constexpr int kSize = 256;
    // The first neurons, fixed colours that take no part in the contest.
    static constexpr int kSpecials = 3;
    alignas(64) double blue[kSize];
    alignas(64) double green[kSize];
    alignas(64) double red[kSize];
    alignas(64) double frequency[kSize];
    alignas(64) double bias[kSize];
};

// Finds, among neurons kSpecials.., the first nearest to the colour (the sum
// of the channels' distances) and the first with the smallest distance less
// its bias; decays every frequency and moves every bias toward it (the
// biases read before this update), then favours the nearest. Answers the
// one with the smallest biased distance.
using NeuQuantContest = int (*)(NeuQuantNetwork& net, double blue, double green, double red);

// The widest form this processor runs.
NeuQuantContest NeuQuant_BestContest();
// The plain form, and the vector forms (null where the processor lacks them).
int NeuQuant_ContestPortable(NeuQuantNetwork& net, double blue, double green, double red);
NeuQuantContest NeuQuant_ContestAvx2();
NeuQuantContest NeuQuant_ContestAvx512();
