#pragma once
// Instances showing a sprite must recompute their bounding boxes once the
// sprite's size, origin or box changes. The instances sit above the sprite
// code, so a change the sprite code makes on its own (an asynchronous load
// or a download completing) reaches them through a routine the instance
// code installs when the process starts: the same one the built-ins call
// after a change they make (Sprite_MarkInstancesDirty).
#include <cstdint>

using SpriteInstancesDirtyRoutine = void (*)(int32_t spriteIndex);

// Installs the routine later changes are handed to (null: none, changes go
// unreported) and answers the one installed before.
SpriteInstancesDirtyRoutine Sprite_InstallInstancesDirtyRoutine(SpriteInstancesDirtyRoutine routine);
// Hands the index of a sprite that changed to the installed routine.
void Sprite_InstancesDirty(int32_t spriteIndex);
