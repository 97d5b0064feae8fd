#pragma once
// The code, variable and function chunks of the game file: code records,
// the opcode remap of old bytecode, and the fix-up chains through which
// variable and function references are resolved in place.
#include <cstdint>

// One code record, checked against the game image.
struct CodeRecord {
    const char* name;
    uint32_t* words;    // the bytecode (4-byte aligned)
    int32_t length;     // bytes
    int32_t locals;
    int32_t argField;   // argument count (low 13 bits) and flags (top 3 bits)
    int32_t start;      // start offset within a shared block
};

// The record of a code index; false when there is none or it is damaged.
bool Code_GetRecord(int32_t index, CodeRecord* out);

// Main-pass CODE step: checks every record and rewrites old-format opcodes.
bool Code_RemapLegacyOpcodes(uint8_t* data, uint8_t* image);
// Prepass VARI step: resolves every variable record and patches its chain.
bool VARI_Load(uint8_t* data, uint32_t size, uint8_t* image);
// Main-pass FUNC step: resolves every function record and patches its chain.
bool FUNC_Load(uint8_t* data, uint32_t size, uint8_t* image);
