#pragma once
// The object sections' answers for other sections of the builder.
#include <cstdint>
#include <string>

#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamebuild/Source.h"

namespace gamebuild {

// The index of the object with that name, or a number given as a name;
// fails the line when there is none. Indices are final once the objects are
// written (finish order 60), so callers use it from a later finish step.
int32_t ObjectIndexByName(Game& game, const std::string& name, const Line& line);

} // namespace gamebuild
