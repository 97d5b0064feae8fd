#pragma once
// Strings made by the computing instructions and the text conversions the
// VM handlers share.
#include <cstdint>

#include "Files/Code/StringParse.h"

struct SharedString;

// A new string (count 1) of the left text followed by the right text; a
// missing record or text counts as the empty text.
SharedString* VM_ConcatStrings(const SharedString* left, const SharedString* right);
// A new string (count 1) of the text repeated count times; empty for a count
// of 0 or less, or when the memory for the result cannot be had.
SharedString* VM_RepeatString(const SharedString* text, int32_t count);
// A new string (count 1) copying a text.
SharedString* VM_NewString(const char* text);
