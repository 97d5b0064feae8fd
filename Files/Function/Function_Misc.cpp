// The miscellaneous built-ins' registration. Some of the routines belong to
// other subsystems: the call stack to the VM, the debug message to the
// debugger's output.
#include "Files/Code/Builtin.h"
#include "Files/Code/Code_CallStack.h"
#include "Files/Debug/Debug_Message.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Function/Function_Method.h"

namespace {
constexpr BuiltinTableEntry kMiscBuiltins[] = {
    {"method", F_Method, 2},
    {"debug_get_callstack", F_DebugGetCallstack, -1},
    {"show_debug_message", F_ShowDebugMessage, -1},
};
}  // namespace

void InitMiscFunctions() { Builtin_RegisterTable(kMiscBuiltins); }
