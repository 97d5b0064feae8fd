#pragma once
// The process-wide pseudo-random generator (WELL512, LCG-seeded) behind
// every random built-in and every random choice of the runtime.
#include <cstdint>

struct RandomState {
    uint32_t state[16];
    uint32_t index;
    uint32_t seed;
};

uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_GetSeed();
uint32_t Random_Next();
// next * 2^-32 * x: in [0, x) for a positive x.
double Random_Real(double x);
// next modulo |n|; 0 for n = 0.
uint32_t Random_Int(int32_t n);
void Random_SaveState(RandomState* out);
void Random_RestoreState(const RandomState* in);
