#pragma once
// A struct literal as compiled code makes it: for each member, from the
// last to the first, its value and then its name (push.s; conv.s.v), and
// after them call.i @@NewObject@@ with two arguments a member. Where every
// value is a constant made a value (push.i.e, push.i or push.d, then the
// conversion), a string constant made a value (push.s; conv.s.v), a local
// pushed (push.l.v) or a global's, self's or other's variable pushed (push.v,
// of a variable no built-in has), one handler at the literal's first
// instruction builds the struct with the members' slot ids looked up once,
// instead of pushing the names and calling the built-in.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// Most members of a literal that the handler builds.
inline constexpr int32_t VM_STRUCT_LITERAL_MAX_MEMBERS = 16;
// Most instructions such a literal spans: two for each value and name, then
// the call.
inline constexpr int32_t VM_STRUCT_LITERAL_MAX_INSTRUCTIONS = 4 * VM_STRUCT_LITERAL_MAX_MEMBERS + 1;

// Gives the first instruction of every such literal among the prepared
// instructions (the call with the built-in call's handler, each name's
// conversion with its fast one) the literal's handler. The other
// instructions keep their own handlers, for a branch into the literal.
void VM_JoinStructLiterals(VMOp* ops, int32_t count);
// Whether the instruction has the literal's handler.
bool VM_IsStructLiteralStart(const VMOp& op);
