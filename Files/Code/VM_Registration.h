#pragma once
// Registers the built-ins of the VM and the script runtime that the core
// library's registration calls: debug_get_callstack, show_debug_message,
// and, until the core library lands, method.
void VM_RegisterBuiltins();
