#pragma once
// A string constant pushed as a value, as compiled code makes it: push.s
// (the string as a typed item) and conv.s.v (the item as a value), run by
// one handler. Struct literals push each name so, and calls their string
// arguments.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// Gives the push.s of every such pair of prepared instructions (the push
// with its general handler, the conversion with its fast one) the handler
// that runs both. The conversion keeps its own handler, for a branch to it.
void VM_JoinStringValuePushes(VMOp* ops, int32_t count);
