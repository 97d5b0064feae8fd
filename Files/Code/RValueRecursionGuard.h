#pragma once
// The set of containers whose text is being produced, so that a container
// that contains itself is not followed again. Shared by every writer that
// walks containers; main thread only.

// Inserts the pointer (after every entry not greater); returns its position.
int RecursionGuard_Push(const void* p);
// Removes the pointer; a pointer that is not there is reported and ignored.
void RecursionGuard_Pop(const void* p);
bool RecursionGuard_Contains(const void* p);
// False when the pointer is there already; else pushes it (as Push, with one
// search for both) and returns true.
bool RecursionGuard_Enter(const void* p);
int Pointer_Compare(const void* a, const void* b);
