#pragma once
// Temporary stand-in for the error-dialog record the start-up creates; the
// value services it also uses come from their own headers.

#include "Files/Code/Builtin.h"
#include "Files/Code/CodeText.h"
#include "Files/Code/MemoryManagerMutex.h"
#include "Files/Code/RuntimeError.h"

// Creates the record through which error reports reach the error dialog.
void ErrorForm_Create();
