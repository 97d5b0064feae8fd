#pragma once
// The data lines of raw chunk sections, usable by any section that lays out
// bytes by hand:
//   u8 / u16 / u32 / i32 / u64 / i64 / f32 / f64  values...
//   bytes 01 02 ff   (or one run of hexadecimal digits: bytes 0102ff)
//   text "abc"       the characters, no terminator
//   cstring "abc"    the characters and a NUL
//   string "abc"     u32 reference to a text of the string table
//   label NAME       names the current position (game-wide names)
//   offset NAME      u32 offset of a label from the file start; offset 0 = none
//   distance A B     i32 offset of label A minus offset of label B
//   align N, zero N  padding with NUL bytes
//   file "path"      the bytes of a file (relative to the source file)
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/Source.h"

namespace gamebuild {

void WriteDataLine(const Line& line, const Section& section, Game& game, Chunk& chunk);

} // namespace gamebuild
