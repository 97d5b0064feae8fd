#pragma once
// Handlers of the generic push and pop of a whole variable, of the push,
// the write access and the store of an array element with the index on the
// stack, of a local, self, other or global scope, and of the built-in
// instance variables that are numbers (of self, other or the built-in
// scope), chosen by the reference word when code is prepared; each behaves
// exactly as the general handler.
#include <cstdint>

#include "Files/Code/VMBuffer.h"

// The handler for a push or pop word and its reference word, or null.
VMHandler VM_ScopeHandler(uint32_t word, uint32_t ref);
