// Stand-ins until the rest of the core library lands: no math built-ins exist
// yet. Delete each line here as its service becomes real.
#include "Files/Function/CoreLibrary.h"

void InitMathFunctions() {}
