// The built-in registry and the error-dialog record do not exist yet.
#include "Files/Code/ValuesPending.h"

void Builtin_FreeTable() {}
void ErrorForm_Create() {}
