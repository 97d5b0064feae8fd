/*
 * Adds a fixed table of script-callable names and their native functions to the built-ins.
 */
#include "Files/Code/VM_Registration.h"

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_CallStack.h"
#include "Files/Code/MethodBuiltinPending.h"
#include "Files/Debug/Debug_Message.h"

namespace {
// Static storage keeps these rows alive after registration returns.
constexpr BuiltinTableEntry VM_BUILTINS[] = {
    {"method", F_Method, 2},
    {"debug_get_callstack", F_DebugGetCallstack, -1},
    {"show_debug_message", F_ShowDebugMessage, -1},
};
}  // namespace

void VM_RegisterBuiltins() { Builtin_RegisterTable(VM_BUILTINS); }
