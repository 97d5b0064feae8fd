#include "Files/Code/VM_Registration.h"

#include "Files/Code/Builtin.h"
#include "Files/Code/Code_CallStack.h"
#include "Files/Code/MethodBuiltinPending.h"
#include "Files/Debug/Debug_Message.h"

void VM_RegisterBuiltins() {
    Builtin_Register("method", F_Method, 2);
    Builtin_Register("debug_get_callstack", F_DebugGetCallstack, -1);
    Builtin_Register("show_debug_message", F_ShowDebugMessage, -1);
}
