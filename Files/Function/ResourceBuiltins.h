#pragma once
// The registration functions of the resource built-ins' areas, which
// Resource_RegisterBuiltins calls in the order that fixes their ids.

// sprite_set_cache_size, sprite_set_cache_size_ext, font_set_cache_size, sprite_get_tpe.
void SpriteCache_RegisterBuiltins();
// sprite_prefetch, sprite_prefetch_multi, sprite_flush, sprite_flush_multi.
void SpriteStreaming_RegisterBuiltins();
// sprite_set_speed, sprite_get_speed_type, sprite_get_speed.
void SpriteSpeed_RegisterBuiltins();
// texture_is_ready ... texture_debug_messages.
void TextureGroup_RegisterBuiltins();
// asset_get_index, asset_get_type, asset_get_ids.
void AssetLookup_RegisterBuiltins();
// fx_create ... layer_fx_is_enabled (Function_Effect.cpp).
void Effect_RegisterBuiltins();
// The eight asset-tag built-ins.
void AssetTags_RegisterBuiltins();
