#pragma once
// The texts of the game file's string table that bytecode names by index.
#include <cstdint>

// The text of string-table entry `index`, or null when there is none.
const char* VM_ConstantString(uint32_t index);
