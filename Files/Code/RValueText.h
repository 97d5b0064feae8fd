#pragma once
// The text form of a value: numbers as integers or with two decimals,
// containers walked with their strings quoted, structs through "toString".
#include <cstddef>

struct RValue;

// Appends the value's text form to a growable text: start is a memory-manager
// block of capacity bytes and cursor points at its terminating zero. A block
// too small is reallocated to the larger of twice its capacity and the size needed.
void RValue_AppendText(char** cursor, char** start, size_t* capacity, const RValue* value);
// The value's text form as a new memory-manager text (the caller frees it);
// capacity receives the final size of the block.
char* RValue_ToText(const RValue* value, size_t* capacity = nullptr);
