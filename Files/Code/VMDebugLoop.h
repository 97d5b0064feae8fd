#pragma once
// The checking loop, which the VM runs while the debugger steps or asks for
// a stop, and for the instruction under a breakpoint: instruction words are
// decoded afresh from the code (so patched breakpoint words are seen) and
// single steps stop at line boundaries. The plain loop hands over to it
// before an instruction (every frame's stack limit is its block's top while
// a step or stop is asked for) and through the breakpoint handler.
#include <cstdint>

struct VMExecFrame;
struct VMOp;

// Runs the frame's next instruction, then more while a step or a stop is
// asked for, and returns with the frame at the instruction the plain loop
// runs next: when neither is asked for any more, when the entry's code has
// ended (the frame then at its end), or when a throw resumes in an outer
// frame (`stopped`).
uint8_t* VM_RunLoopDebug(VMExecFrame* frame, uint8_t* sp, bool* stopped);
// The handler of an instruction under a breakpoint (VMDebugPatch.h): runs
// it in the checking loop, which stops there while the breakpoint word
// stands in the code.
uint8_t* VM_DebugBreakpointOp(VMOp* op, uint8_t* sp, VMExecFrame* frame);
