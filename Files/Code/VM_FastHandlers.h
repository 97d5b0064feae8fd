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
// Gives a push.i.e whose number a conv.i.v makes a value right after it the
// handler that pushes the value and goes on after the conv (an instruction
// pair compiled code writes for every small number it passes as a value).
void VM_PairConstantConversions(VMOp* ops, int32_t count);
