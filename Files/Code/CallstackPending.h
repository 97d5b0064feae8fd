#pragma once
// The call stack as one text, until the execution loop provides it.

// A new memory-manager text the caller frees.
char* VM_GetCallstackText();
