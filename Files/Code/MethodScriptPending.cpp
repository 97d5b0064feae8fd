/*
 * Accepts a script method call and returns with the result untouched.
 */
#include "Files/Code/MethodScriptPending.h"

void Method_RunScript(CScriptRef*, CInstance*, CInstance*, RValue*, int, RValue*, bool) {}
