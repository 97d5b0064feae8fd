#pragma once
// Temporary stand-ins for the script-value services (strings, the built-in
// registry, runtime errors, the object base) that the start-up uses.

// A memory-manager copy of text; null for null.
char* Code_StrDup(const char* text);

void Errors_Init();
void Errors_Shutdown();
void Builtin_FreeTable();
void MemoryManagerMutex_Init();
// Creates the record through which error reports reach the error dialog.
void ErrorForm_Create();
