#pragma once
// Handlers of the break words that read and store an element of an array
// left on the stack (pushaf, popaf: the second index of a[i][j]), chosen
// when code is prepared; each behaves exactly as the general break handler.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// The handler for a break word, or null when it has none of its own.
VMHandler VM_ElementBreakHandler(uint32_t word);
