#pragma once
// Texture groups (the TGIN chunk): pages of a Default group live in the game
// file; pages of a dynamic group live in external files and are loaded on
// demand or when a script asks for the group.
#include <cstdint>

struct TextureGroup {
    const char* name;
    const char* directory;  // folder of the page files; may be empty
    const char* extension;  // appended right after the page number
    int32_t loadType;       // 0 Default, 1 dynamic
    uint8_t loaded;         // every page has a texture object
    uint8_t fetched;        // every page's texture is on the GPU
    uint8_t hasFailed;      // some page's load failed
    int32_t textureCount, spriteCount, fontCount, tilesetCount;
    int32_t* textures;      // texture ids (TXTR positions until remapped); owned
    const int32_t* sprites; // asset indices inside the game data
    const int32_t* fonts;
    const int32_t* tilesets;
};

enum TextureGroupStatus : int32_t {
    TEXGROUP_INVALID = -1,
    TEXGROUP_UNLOADED = 0,
    TEXGROUP_LOADING = 1,
    TEXGROUP_LOADED = 2,
    TEXGROUP_FETCHED = 3,
};

extern TextureGroup* g_TextureGroups;
extern int32_t g_TextureGroupCount;

// Reads the TGIN chunk; false (no groups) for a version above 1 or a record
// that leaves the file.
bool TextureGroups_Load(const uint8_t* data, uint32_t size);
void TextureGroups_Free();
// Each group's list: TXTR positions become the texture ids made for them.
void TextureGroups_RemapTextures();
// Each listed page learns its group and whether the group is internal.
void TextureGroups_LinkTextures();
TextureGroup* TextureGroup_Get(int index);
// Case-insensitive, first match; -1 when none.
int TextureGroup_FindByName(const char* name);
int TextureGroup_OfTexture(int id);
void TextureGroup_UpdateStatus(int index);
int TextureGroup_GetStatus(int index);
// A page of the group lost its texture.
void TextureGroups_ClearLoaded(int index);
