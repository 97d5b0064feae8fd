#pragma once
// Fused handlers: chosen at preparation for the first instruction of a
// common short sequence (operands from locals, arguments, constants or
// struct members, a number operation, then a push, a store or a branch).
// The instructions after the first keep their own handlers, so a branch
// into the middle of a sequence runs them one by one. A fused handler runs
// the whole sequence only when every operand is a plain number and nothing
// unusual is going on; otherwise it runs just the first instruction, with
// the handler that instruction would have had, so every error, message and
// position stays that of the unfused code.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// The fused handler of the sequence that starts at `instruction` (`wordsLeft`
// code words from there to the end of the code), or null.
VMHandler VM_FusedHandler(const uint32_t* instruction, int64_t wordsLeft);
