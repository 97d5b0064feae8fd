// No textures, sprites or fonts exist yet.
#include "Files/Sprite/SpritePending.h"

TextureLoadManager::TextureLoadManager() = default;
void TextureLoadManager::Init() {}
// The pointer starts null, so a manager must be created and stored here before Init is called
// through it.
TextureLoadManager* g_TextureLoadManager = nullptr;

void Resource_RegisterBuiltins() {}
void Sprite_Free() {}
void Sprite_Shutdown() {}
void Background_Free() {}
void Texture_FreeAll() {}
void Font_Free() {}
void Text_ResetFonts() {}
