/*
 * Both lookups ignore their argument and return -1, so no name resolves.
 */
#include "Files/Code/FunctionIdsPending.h"

int32_t Extension_FindFunctionId(const char*) { return -1; }
int32_t Extension_GetFunctionArgCount(int32_t) { return -1; }
