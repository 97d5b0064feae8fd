/*
 * Turns every extension function call into a no-op.
 */
#include "Files/Code/VM_ExtensionCallPending.h"

// `result` keeps whatever the caller stored there beforehand.
void Extension_CallFunction(CInstance*, CInstance*, int32_t, int32_t, RValue*, RValue*) {}
