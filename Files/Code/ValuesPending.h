#pragma once
// Temporary stand-ins for the script-value services (strings, the built-in
// registry, runtime errors, the object base) that the start-up uses.

#include "Files/Code/CodeText.h"
#include "Files/Code/MemoryManagerMutex.h"
#include "Files/Code/RuntimeError.h"

void Builtin_FreeTable();
// Creates the record through which error reports reach the error dialog.
void ErrorForm_Create();
