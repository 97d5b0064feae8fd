// No variable tables exist yet: nothing to set up or free.
#include "Files/Variable/VariablePending.h"

void Variable_BuiltIn_Init() {}
void Variable_BuiltIn_Free() {}
void Variable_Global_Init() {}
void Variable_Shutdown() {}
