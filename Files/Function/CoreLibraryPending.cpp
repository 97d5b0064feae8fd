// No core library built-ins exist yet: the registrations add only those of
// the VM.
#include "Files/Function/CoreLibraryPending.h"
#include "Files/Code/VM_Registration.h"

void InitMathFunctions() {}
void InitMiscFunctions() { VM_RegisterBuiltins(); }
