#pragma once
// Instances showing a sprite whose size, origin, box or masks changed must
// recompute their bounding boxes.
#include <cstdint>

// Marks every instance of the current room (active, then deactivated) whose
// sprite index is the given one; nothing without a room. Instances that use
// the sprite only as their collision mask are not visited.
void Sprite_MarkInstancesDirty(int32_t spriteIndex);
