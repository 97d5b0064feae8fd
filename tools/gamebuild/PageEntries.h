#pragma once
// Page entries (TPAG records) for sections other than sprites: a font's glyph
// image names a region of a texture page the same way a sprite frame does.
#include <cstddef>
#include <cstdint>

#include "tools/gamebuild/GameBuilder.h"

namespace gamebuild {

// A page entry of a W x H region at (x, y) of page `page`; its index.
size_t AddPageEntry(Game& game, int32_t page, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
// The entry's label, valid in finish steps ordered after the sprites' (order 0).
LabelId PageEntryLabel(Game& game, size_t entry);

}  // namespace gamebuild
