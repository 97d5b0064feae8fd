#pragma once
// Fused handlers: chosen at preparation for the first instruction of a
// common short sequence (operands from locals, arguments, constants,
// variables of self, other or the globals, self's built-in numbers, struct
// members or array elements, a number operation, then a push, a store or a
// branch).
// The instructions after the first keep their own handlers, so a branch
// into the middle of a sequence runs them one by one. A fused handler runs
// the whole sequence only when every operand is a plain number and nothing
// unusual is going on; otherwise it runs just the first instruction, with
// the handler that instruction would have had, so every error, message and
// position stays that of the unfused code.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// A sequence found at preparation (its parts are the forms of
// VM_FusedForms.h); no sequence starts where `instructions` is 0.
struct VMFusedSequence {
    uint8_t a = 0, b = 0, op = 0, sink = 0;
    uint8_t c = 0;  // the third operand of a nested operation, or the constant a loop's test compares with
    uint8_t kind = 0;  // the comparison kind of a set that a branch follows
    bool nested = false;  // a op2 (b op1 c)
    int32_t instructions = 0;
    bool onlyInChains = false;  // worth a handler only when it runs the next sequence itself
};

// The sequence that starts at word `at` of the code's `wordCount` words (a
// loop's step may jump back to a test anywhere in them).
VMFusedSequence VM_FusedMatch(const uint32_t* words, int64_t wordCount, int64_t at);
// Whether the sequence's instructions, and those of the test a loop's step
// jumps to, all land on instructions of the code (`ops`, `count` of them):
// a fused branch or jump lands untested.
bool VM_FusedLandsWithin(const VMFusedSequence& sequence, const VMOp* ops, int32_t number, int32_t count);
// Whether a fused handler of instruction `number` (of the `count` in `ops`)
// may be a loop's step that runs the test it jumps back to, and that test
// holds instruction `inside`: far from the step, out of the reach that a
// sequence's own instructions have. A breakpoint on `inside` takes such a
// handler away. (True of any instruction with a jump of that reach after
// it, fused or not.)
bool VM_FusedStepMayRunTestOver(const VMOp* ops, int32_t count, int32_t number, int32_t inside);
// Whether the instruction of `word` pushes a constant of the word's low 16
// bits (push.i.e, or a push of a 16-bit one): a fused operand of its own,
// whose op keeps the value (VMOp_KeepShortConstant).
bool VM_PushesShortConstant(uint32_t word);
// Whether a sequence may run the sequence after it itself (a branch, and
// a call, end every chain).
bool VM_FusedMayChain(const VMFusedSequence& sequence);
// Whether the sequence ends in a branch (which a chain never goes past).
bool VM_FusedEndsInBranch(const VMFusedSequence& sequence);
// The handler of a sequence, chaining or not; null when it has none.
VMHandler VM_FusedSelect(const VMFusedSequence& sequence, bool chain);
// Longest chain of sequences that one fused handler runs.
inline constexpr int32_t VM_FUSED_CHAIN_LIMIT = 8;

// push.i of a number beyond the short form, conv.i.v and a call of
// script_execute with it as argument 0 (script_execute(some_script, ...)):
// the script the call's site remembers entered with argument 0 known, when
// the constant names it; otherwise the value is pushed and the call's own
// handler runs, as after the two instructions one by one
// (VM_Call.cpp). It ends every chain, as the call does.
uint8_t* VM_CallScriptExecuteOfConstant(VMOp* op, uint8_t* sp, VMExecFrame* frame);
