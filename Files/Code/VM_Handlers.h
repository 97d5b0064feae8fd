#pragma once
// The handler table (one entry per slot) and the choice of a handler for an
// instruction when code is prepared.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

extern const VMHandler g_VMHandlerTable[32];

// The handler of an instruction: the slot's, or a fast form for common
// cases; `truncated` marks an instruction that runs past the end of its code.
VMHandler VM_ChooseHandler(const uint32_t* instruction, bool truncated);

// The handler at the end of code refused at preparation, where every entry
// into it lands: reports the instruction at fault and stops the running code.
uint8_t* VM_RefusedCode(VMOp* op, uint8_t* sp, VMExecFrame* frame);
