#pragma once
// Handlers of "conv" and "set", and the math epsilon that "set" compares
// numbers with.
#include <cstdint>

struct VMExecFrame;

// 1e-05 at start; math_set_epsilon changes it.
extern double g_MathEpsilon;

// A text as a bool the way "conv" reads it: a number above 0.5, else "true"
// or "false" in any letter case; anything else is false (reported when asked).
bool VM_StringToBool(const char* text, bool report);

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
// "conv" from int32 to variable, chosen when the code is prepared.
uint8_t* DoConvIntToVar(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint32_t* extra, VMExecFrame* frame);
