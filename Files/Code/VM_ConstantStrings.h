#pragma once
// The texts of the game file's string table that bytecode names by index.
#include <cstdint>

struct SharedString;

// The text of string-table entry `index`, or null when there is none.
const char* VM_ConstantString(uint32_t index);
// The string record of entry `index` with a reference for the caller, or
// null when there is none. One record per entry is made on first use and
// shared by every push of it (texts are immutable), until the string table
// is read again or let go of.
SharedString* VM_ConstantStringRecord(uint32_t index);
// Lets go of the records made, with the game's string table.
void VM_ConstantStrings_Free();
