#pragma once
// Writes the line tables of the assembled code into the debug-information
// file: for every code record the source line of each instruction (DBGI) and
// the text of the source file it was written in (SCPT), so that the runner's
// error reports name the source line of the failing instruction.
#include <cstdint>
#include <vector>

#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/asm/CodeModel.h"

namespace gamebuild::asm_ {

// `recordUnit` gives the unit of each code record in code-index order (a
// unit's entries share its block and so its table); `positions` the byte
// position of every instruction in its unit's block. Writes nothing when the
// source writes a DBGI or SCPT chunk of its own with [debug].
void WriteLineTables(Game& game, const CodeModel& model, const std::vector<size_t>& recordUnit,
                     const std::vector<std::vector<uint32_t>>& positions);

} // namespace gamebuild::asm_
