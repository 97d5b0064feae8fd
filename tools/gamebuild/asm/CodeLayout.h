#pragma once
// Writes the assembled code of a game: the CODE chunk (records and
// bytecode, in the layout of the header's bytecode version), the VARI and
// FUNC chunks with the chains through every reference site, and the SCPT and
// GLOB chunks, and the line tables of the debug-information file.
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/asm/CodeModel.h"

namespace gamebuild::asm_ {

void WriteCodeChunks(Game& game, CodeModel& model);

} // namespace gamebuild::asm_
