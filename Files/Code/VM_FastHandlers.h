#pragma once
// Handlers for the commonest forms of some instructions, chosen when code
// is prepared; each behaves exactly as the general handler of its slot.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// The fast handler of an instruction (its word and extra words), or null.
VMHandler VM_FastHandler(const uint32_t* instruction);
// Whether the handler is the fast `b`, which runs the instruction it jumps
// to itself, a bounded number of times in a row.
bool VM_IsFastJump(VMHandler handler);
