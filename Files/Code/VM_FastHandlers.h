#pragma once
// Handlers for the commonest forms of some instructions, chosen when code
// is prepared; each behaves exactly as the general handler of its slot.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// The fast handler of an instruction (its word and extra words), or null.
VMHandler VM_FastHandler(const uint32_t* instruction);
