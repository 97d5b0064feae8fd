#pragma once
// The move of a winning neuron's neighbours toward the sampled colour, the
// second step of every learning sample, in a plain form and an AVX2 form
// that gives the same bits.
#include "Files/Sprite/NeuQuantContest.h"

// Neurons winner + 1 + q below hi and winner - 1 - q above lo, where
// lo = max(winner - rad, 2) and hi = min(winner + rad, 256), move toward the
// colour by factors[q]: each channel n -= factors[q] x (n - c).
using NeuQuantNeighbours = void (*)(NeuQuantNetwork& net, int rad, int winner, double blue, double green, double red,
                                    const double* factors);

// factors[q] = alpha x (rad² - q²) / rad² for q in 0..rad - 1.
void NeuQuant_NeighbourFactors(int rad, double alpha, double* factors);

// The widest form this processor runs.
NeuQuantNeighbours NeuQuant_BestNeighbours();
void NeuQuant_NeighboursPortable(NeuQuantNetwork& net, int rad, int winner, double blue, double green, double red,
                                 const double* factors);
// Null where the processor lacks AVX2.
NeuQuantNeighbours NeuQuant_NeighboursAvx2();
