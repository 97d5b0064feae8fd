#pragma once
// Strings made by the computing instructions and the text conversions the
// VM handlers share.
#include <cstdint>

#include "Files/Code/StringParse.h"

struct SharedString;

// Bytes of the join of two texts and of a text repeated count times; a
// missing record or text counts as the empty text.
uint64_t VM_JoinedLength(const SharedString* left, const SharedString* right);
uint64_t VM_RepeatedLength(const SharedString* text, int32_t count);
// A new string (count 1) of the left text followed by the right text; the
// caller keeps VM_JoinedLength within the string length limit. Null when the
// memory for its text (the length and a zero byte) cannot be had.
SharedString* VM_ConcatStrings(const SharedString* left, const SharedString* right);
// A new string (count 1) of the text repeated count times, empty for a count
// of 0 or less; the caller keeps VM_RepeatedLength within the string length
// limit. Null when the memory for its text cannot be had.
SharedString* VM_RepeatString(const SharedString* text, int32_t count);
// A new string (count 1) copying a text.
SharedString* VM_NewString(const char* text);
