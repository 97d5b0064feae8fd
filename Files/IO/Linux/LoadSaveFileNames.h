#pragma once
// File-name helpers and the platform half of file_find_first.

// Each answers a new memory-manager text that the caller frees.
char* File_GetDrive(const char* path);      // the whole path: Linux has no drive part
char* File_GetName(const char* path);       // after the last '/' or '\\'
char* File_GetExtension(const char* path);  // from the last '.' on, dot included; "" when none

// Receives each name File_FindMatches finds.
using FileFindAdd = void (*)(void* list, const char* name);

// Globs the bundle pattern, then the save pattern (both already mapped), and
// adds the name part of every match, converted from the locale's character
// set to UTF-8. A name found under both patterns is added twice.
void File_FindMatches(FileFindAdd add, void* list, const char* bundlePattern, const char* savePattern);
