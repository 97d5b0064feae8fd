#pragma once
// The dispatch loop used while a debugger can be attached: instruction words
// are decoded afresh (so patched breakpoint words are seen) and single steps
// stop at line boundaries.
#include <cstdint>

struct VMExecFrame;

uint8_t* VM_RunLoopDebug(VMExecFrame* frame, uint8_t* sp);
