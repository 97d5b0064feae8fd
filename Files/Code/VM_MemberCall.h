#pragma once
// The call of a struct's method, o.f(...), as compiled code makes it:
// dup.v 0 (the struct, kept as the call's self value), push.v stacktop.f
// (the method read off the struct) and call.v, run by one handler.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// Gives the dup.v 0 of every such triple of prepared instructions (each
// with its fast handler, none replaced by a fused one) the handler that
// runs all three: the read of the member and the call follow without the
// dispatch loop between them. The two later instructions keep their own
// handlers, for a branch into the middle of the triple. A push.l.v (its
// fast handler) just before such a triple is given the handler that runs
// all four, and one just before a call.v (the callee kept in a local) the
// handler that runs both.
void VM_JoinMemberCalls(VMOp* ops, int32_t count);
