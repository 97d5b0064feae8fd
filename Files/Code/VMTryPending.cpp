// Until the execution loop exists no frame can hold a try block: a throw
// always takes the unhandled path.
#include "Files/Code/JSThrow.h"
#include "Files/Code/VMTry.h"

bool VMTry_ArmNearestHandler() { return false; }
void VMTry_ClearTarget() {}
void F_TryHook(RValue&, CInstance*, CInstance*, int, RValue*) {}
void F_TryUnhook(RValue&, CInstance*, CInstance*, int, RValue*) {}
