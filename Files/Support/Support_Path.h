#pragma once
// The directory part of a path: up to its last '/' or '\\', that separator
// included only when asked. A new memory-manager text; "" when there is no
// separator or the part would be empty.
char* File_GetPath(const char* path, bool withSeparator);
