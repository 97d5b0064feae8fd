// Stand-ins until the rest of the core library lands: no math built-ins exist
// yet, and handles are not checked against their tables (every non-negative
// index passes). Delete each line here as its service becomes real.
#include "Files/Function/CoreLibrary.h"

void InitMathFunctions() {}
bool Ref_IsValid(uint32_t, int32_t index) { return index >= 0; }
