#pragma once
// Script texture handles (a texture id, or a texture-page entry of the game
// data as sprite_get_texture gives it) resolved without ever following a
// number that names nothing.
#include <cstdint>

struct TexturePage;

// A script texture handle as a texture entry: a resident texture id, or a
// texture-page entry. Only entries inside the game data are followed, since
// a script can pass any number; whatever else names no resident texture
// resolves to nothing. `none` tells -1 and non-resident ids (which bind the
// white texture) from values that name nothing at all.
TexturePage* TextureHandle_Resolve(int64_t handle, bool* none);
