#pragma once
// The text form of bytecode shared by the assembler and the disassembler:
// mnemonics with their type suffixes, type names, scope names, comparison
// names and break sub-code names.
#include <cstdint>
#include <optional>
#include <string>

namespace gamebuild::asm_ {

// How many type suffixes an opcode is written with.
enum class TypeArity { None, One, Two };

struct OpcodeInfo {
    uint8_t opcode;
    const char* mnemonic;
    TypeArity arity;
};

// The opcode of a mnemonic spelled with its suffixes ("push.i", "add.i.v",
// "push.l.v"): fills the opcode and the two type codes (type 1 is the first
// suffix). Empty when the spelling names no opcode.
struct Spelling {
    uint8_t opcode;
    uint8_t type1;
    uint8_t type2;
};
std::optional<Spelling> ParseSpelling(const std::string& text);
// The spelling of an opcode with its types; empty when the opcode has none.
std::string SpellInstruction(uint8_t opcode, uint8_t type1, uint8_t type2);
const OpcodeInfo* FindOpcode(uint8_t opcode);

std::optional<uint8_t> ParseTypeName(const std::string& text);
std::string TypeName(uint8_t type);

// Scope codes by name (self, other, global, local, arg ...).
std::optional<int32_t> ParseScopeName(const std::string& text);
const char* ScopeName(int32_t scope);

// Comparison kinds of `set` (lt, le, eq, ne, ge, gt).
std::optional<uint8_t> ParseCompareName(const std::string& text);
const char* CompareName(uint8_t kind);

// Break sub-codes (pushref, isnullish ...).
std::optional<uint16_t> ParseBreakName(const std::string& text);
const char* BreakName(uint16_t code);

} // namespace gamebuild::asm_
