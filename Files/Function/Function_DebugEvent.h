#pragma once
// debug_event (command, [quiet]): runner diagnostics chosen by the start of
// the command string; always answers a new struct, and the command text is
// queued for the debugger.
class CInstance;
struct RValue;

void F_DebugEvent(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
