// Stand-ins: the subsystems behind these do not exist yet, so there is
// nothing to reset, prepare or release; preparations succeed.
#include "Files/Runner/GameLoadServicesPending.h"


void Sprite_Init() {}
void Background_Init() {}
void Path_Init() {}
void Font_Init() {}
void TimeLine_Init() {}
void CameraManager_Reset() {}
void Room_CreateDefaultCamera() {}
void EmbeddedImages_FindFallback() {}
void Font_InitSDFShaders() {}


uint32_t Draw_Colour = 0xFFFFFFFFu;
uint32_t Draw_DefaultColour = 0xFFFFFFFFu;

// Texture ids are handed out in order, as a texture table would.
int GR_Texture_CreateFromChunk(const void*, uint32_t, int, bool) {
    static int s_nextId = 0;
    return s_nextId++;
}
void Texture_SetChunkRecord(int, int, int, int, int, int) {}
void TextureGroups_RemapTextures() {}
void TextureGroups_LinkTextures() {}

bool GR_D3D_Init(void*, int, int, uint32_t) { return true; }
void Tileset_InitTextures() {}
void Sprite_InitTextures() {}

void Audio_Init() {}
void LinuxGamepad_Init() {}
bool TimeLine_Prepare() { return true; }
bool Sequence_Prepare() { return true; }
void RenderState_PushState() {}

void Path_FreeAll() {}
void TimeLine_FreeAll() {}

void Options_ReadTouchKeys(IniFile*) {}
void Extension_RunPreGraphicsInit(const char*, const char*, const char*) {}
