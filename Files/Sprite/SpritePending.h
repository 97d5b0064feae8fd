#pragma once
// Temporary stand-ins for the texture, sprite and font services the
// start-up uses; the texture subsystem replaces them.

// Loads texture groups on request; one is created in every pass.
class TextureLoadManager {
public:
    TextureLoadManager();
    void Init();
};
extern TextureLoadManager* g_TextureLoadManager;

void Resource_RegisterBuiltins();
void Sprite_Free();
void Sprite_Shutdown();
void Background_Free();
void Texture_FreeAll();
void Font_Free();
void Text_ResetFonts();
