// No core library built-ins exist yet: the registrations add only those of
// the VM.
#include "Files/Function/CoreLibraryPending.h"
#include "Files/Code/VM_Registration.h"

int64_t RandomizeSeedSource = 0;
void InitMathFunctions() {}
void InitMiscFunctions() { VM_RegisterBuiltins(); }
