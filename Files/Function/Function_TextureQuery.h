#pragma once
// The sprite and texture queries, and the texture-coordinate array they
// share with the tileset queries.
struct RValue;
struct TPE;

// [left, top, right, bottom, x offset, y offset, crop width share, crop
// height share] of a page entry; [0, 0, 1, 1, 0, 0, 1, 1] without an entry
// or its texture.
void TextureQuery_UVArray(RValue* result, const TPE* entry);
// sprite_get_uvs, sprite_get_texture, sprite_get_info and the texture size,
// preload and priority built-ins (with the graphics built-ins).
void TextureQuery_RegisterBuiltins();
// The tileset queries (with the tilemap built-ins).
void TilesetQuery_RegisterBuiltins();
