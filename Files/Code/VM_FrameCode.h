#pragma once
// Points a frame at the code unit it runs: the unit and its debug pair and
// name, which error texts and the debugging loop read. A call or return
// within one unit (recursion) finds them already in place.
#include "Files/Code/Code_Unit.h"
#include "Files/Code/VM.h"

inline void VM_SetFrameCode(VMExecFrame* frame, CCode* code) {
    if (frame->code == code) return;
    frame->code = code;
    frame->lineTable = code->lineBuffer;
    frame->source = code->source;
    frame->codeName = code->name;
}
