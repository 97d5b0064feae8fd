#pragma once
// Handlers for the commonest forms of some instructions, chosen when code
// is prepared; each behaves exactly as the general handler of its slot.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// The fast handler of an instruction (its word and extra words), or null.
VMHandler VM_FastHandler(const uint32_t* instruction);
// Whether the handler is a fast `b`, which runs the instruction it jumps
// to itself, as VM_RunOp runs the next.
bool VM_IsFastJump(VMHandler handler);
// The fast `b` of a jump that lands on an instruction of the code (not its
// end), which leaves out the tests of its target.
VMHandler VM_FastJumpWithinCode();
// Whether the handler is the fast dup.v 0, and the fast push of a member of
// the struct on the stack (which the call of a struct's method joins).
bool VM_IsFastDupOne(VMHandler handler);
bool VM_IsFastPushMember(VMHandler handler);
// Whether the handler is the fast conv.s.v (which a push.s before it joins).
bool VM_IsFastConvStringToValue(VMHandler handler);
