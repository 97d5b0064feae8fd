#pragma once
// Sequence records as the [sequence] sections define them, for the chunks
// that carry one inside their own records (a sprite's sequence).
#include <string>

#include "tools/gamebuild/GameBuilder.h"

namespace gamebuild {

// Writes the record of the [sequence NAME] section at the chunk's end;
// false when no section has that name.
bool WriteSequenceRecord(Game& game, Chunk& chunk, const std::string& name);

} // namespace gamebuild
