#pragma once
// The Linux side of native extension libraries: open, look up, close.

void* Extension_DLOpen(const char* path);
void Extension_DLClose(void* handle);
// Looks name up plain, then as a built-in-shaped C++ function of that name
// (which sets *callKind to 2). Null when neither exists.
void* Extension_DLSym(void* handle, const char* name, int* callKind);
// The text of the last failed open ("" before any failure).
const char* Extension_DLError();
