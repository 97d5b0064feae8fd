#pragma once
// The call stack of the running code: as one text for reports, and as the
// array that the built-in debug_get_callstack returns.
#include <cstdint>

struct RValue;
class CInstance;

// "name:line\n" per frame, innermost first ("allocated_outside_vm:-1" when
// no code runs); a memory-manager text the caller frees.
char* VM_GetCallstackText();
void F_DebugGetCallstack(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
