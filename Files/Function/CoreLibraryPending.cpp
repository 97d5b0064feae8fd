// No core library built-ins exist yet: the registrations add nothing.
#include "Files/Function/CoreLibraryPending.h"

int64_t RandomizeSeedSource = 0;
void InitMathFunctions() {}
void InitMiscFunctions() {}
