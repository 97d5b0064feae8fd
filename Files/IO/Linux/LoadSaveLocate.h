#pragma once
// Which root a script's file name is found in, for the routines that treat
// a save-area file and a bundle file differently.
#include <cstddef>

enum class FileRoot { Nowhere, SaveArea, Bundle };

// The save area when a regular file of that name is there, else the bundle
// when it has one; its mapped path goes into out (empty for Nowhere).
FileRoot LoadSave_LocateRegularFile(const char* name, char* out, size_t outSize);
