#pragma once
// The disassembler: the code of a game file (its CODE, VARI, FUNC, SCPT and
// GLOB chunks, with the string table) printed in the assembler's text form,
// so that assembling the text gives the same chunks again.
#include <cstdint>
#include <string>
#include <vector>

namespace gamebuild::asm_ {

// The text form of a game file's code; throws gamebuild::Error for a file
// whose chunks cannot be read.
std::string Disassemble(const std::vector<uint8_t>& file);

} // namespace gamebuild::asm_
