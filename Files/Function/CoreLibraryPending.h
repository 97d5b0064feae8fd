#pragma once
// Temporary stand-ins for the core script library services the start-up
// uses; the core library replaces them.
#include <cstdint>

// The value randomize seeds from: the clock's start time in microseconds.
extern int64_t RandomizeSeedSource;

void InitMathFunctions();
void InitMiscFunctions();
