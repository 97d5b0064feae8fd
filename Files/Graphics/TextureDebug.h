#pragma once
// The texture log lines of texture_debug_messages: at level 1 the uploads
// and releases of textures that belong to a texture group, from level 2 on
// those of every texture. The back end calls these only while the level
// (TextureDebugLevel, TextureLoadManager.h) is not 0.
struct GraphicsTexture;

void TextureDebug_LogUnpacked(const GraphicsTexture* texture);
void TextureDebug_LogFlushed(const GraphicsTexture* texture);
