#pragma once
// Breakpoints in prepared code. While breakpoints are set, the prepared
// instruction at each one runs VM_DebugBreakpointOp, which hands it to the
// checking loop, and the fused or joined handlers just before it (which
// would run over it) run their first instruction alone. The plain loop
// then needs no test of its own: code that holds no breakpoint runs as it
// does without a debugger, and only the instruction under a breakpoint pays.
//
// Invariants: every change made to a prepared instruction is recorded with
// the handler it replaced, and undone in the reverse order, so changes that
// overlap (two breakpoints a few instructions apart) come undone whole; a
// prepared form is forgotten before it is freed.
#include <cstdint>

struct VMOp;
class VMBuffer;

// Brings the prepared instructions in line with the breakpoint table: the
// instruction of every used slot in every prepared form of its code, none
// while the table is suspended. Does nothing when the slots and the
// suspension are as they were at the last call.
void VMDebugPatch_Sync();
// Gives a buffer that was just prepared the breakpoints of the last sync.
void VMDebugPatch_Prepared(VMBuffer* buffer);
// The `count` prepared instructions from `ops` are about to be freed.
void VMDebugPatch_ForgetOps(const VMOp* ops, int32_t count);
