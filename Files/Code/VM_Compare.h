#pragma once
// Handlers of "conv" and "set", and the math epsilon that "set" compares
// numbers with.
#include <cstdint>

#include "Files/Code/VMHotGlobals.h"

struct SharedString;
struct VMExecFrame;
struct VMOp;

// g_MathEpsilon (Files/Code/VMHotGlobals.h): what every comparison allows.

// Releases a string operand whose text did not read as a number of `type`
// ("float", "int64", "bool"), then reports "unable to convert string "%s" to
// <type>". The report may leave as an exception no try block takes, and the
// unwinding counts the string operands of "conv" and the arithmetic
// instructions as let go: so they are, before it. The report quotes a copy
// of as much of the text as a message holds.
void VM_ReleaseUnreadString(SharedString* s, const char* type);

uint8_t* DoConv(VMOp* op, uint8_t* sp, VMExecFrame* frame);
// "conv" from int32 to variable, chosen when the code is prepared.
uint8_t* DoConvIntToVar(VMOp* op, uint8_t* sp, VMExecFrame* frame);
uint8_t* DoSet(VMOp* op, uint8_t* sp, VMExecFrame* frame);
