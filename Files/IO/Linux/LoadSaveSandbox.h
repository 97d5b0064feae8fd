#pragma once
// Lexical path checks that keep mapped paths inside their roots.
#include <cstddef>

// Resolves "." and ".." segments of a '/'-separated path in place, without
// following links. False (path unspecified) when ".." would climb above the
// start of the path; a leading '/' is kept and counts as that start.
bool LoadSave_ResolveDots(char* path);

// Appends text to out (length *used of capacity bytes), keeping it
// terminated. False when it does not fit.
bool LoadSave_Append(char* out, size_t capacity, size_t* used, const char* text);
