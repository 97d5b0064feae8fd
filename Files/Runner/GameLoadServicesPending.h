#pragma once
// Temporary stand-ins for the services of other subsystems that loading,
// preparing and releasing the game file call; each owner replaces its lines
// when its subsystem lands.
#include <cstdint>

class IniFile;

// Resource tables reset before the main pass reads any chunk.
void Sprite_Init();
void Background_Init();
void Path_Init();
void Font_Init();
void TimeLine_Init();
// CCameraManager::Reset on the camera manager.
void CameraManager_Reset();
void Room_CreateDefaultCamera();
void EmbeddedImages_FindFallback();
void Font_InitSDFShaders();


// The current and the default draw colour, both set by the options.
extern uint32_t Draw_Colour;
extern uint32_t Draw_DefaultColour;

// Textures (the TXTR reader): creates a texture from a chunk record and
// answers its id; records the record's place on that texture.
int GR_Texture_CreateFromChunk(const void* data, uint32_t length, int kind, bool flag);
void Texture_SetChunkRecord(int textureId, int txtrIndex, int groupIndex, int mipCount, int width, int height);
void TextureGroups_RemapTextures();
void TextureGroups_LinkTextures();

// Graphics start-up.
bool GR_D3D_Init(void* window, int width, int height, uint32_t flags);
void Tileset_InitTextures();
void Sprite_InitTextures();

// Game preparation.
void Audio_Init();
void LinuxGamepad_Init();
bool TimeLine_Prepare();
bool Sequence_Prepare();
// RenderStateManager::PushState.
void RenderState_PushState();

// Release.
void Path_FreeAll();
void TimeLine_FreeAll();

// The options file's input and pre-graphics keys.
void Options_ReadTouchKeys(IniFile* ini);
void Extension_RunPreGraphicsInit(const char* libraryList, const char* function, const char* argument);
