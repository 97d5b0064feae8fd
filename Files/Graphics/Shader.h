#pragma once
// The game's shaders: the SHDR chunk read into a table of CShader records
// (one per shader id, empty slots allowed), each compiled by the back end,
// and the selection of the user shader that draws.
//
// Selection has two steps so that callers can choose when the batch is cut:
// the pending shader is the one asked for last, the current shader the one
// whose program the back end has made current. The dirty flag is set exactly
// when they differ and the pending one has not been applied yet; only
// Shader_ApplyPending changes the current shader.
#include <cstdint>
#include <vector>

class CShader {
public:
    // Compiles texts 3 and 4 through the back end and, on success, looks the
    // built-in sampler stage and uniform handles up.
    bool Load();

    int32_t id = -1;
    const char* name = nullptr;  // inside the game image, not owned
    int32_t type = 0;
    const char* texts[8] = {};  // inside the game image; texts[2] vertex, texts[3] fragment GLSL
    const uint8_t* extraSources[4] = {};
    int32_t extraLengths[4] = {};
    char* errorText = nullptr;  // owned; null when the shader compiled and linked
    bool fragmentFailed = false;
    int32_t attributeCount = 0;
    const char** attributeNames = nullptr;  // owned array of names inside the game image
    int32_t programId = -1;
    // Built-in handles; 0 until a successful Load, -1 when the program lacks them.
    int32_t baseTextureStage = 0;
    int32_t matricesHandle = 0;
    int32_t lightsDirectionHandle = 0;
    int32_t lightsPosRangeHandle = 0;
    int32_t lightsColourHandle = 0;
    int32_t ambientColourHandle = 0;
    int32_t lightingEnabledHandle = 0;
};

// The SHDR reader. Every record is checked to lie inside the game image; a
// damaged record reports the damage and its slot stays empty.
bool Shader_LoadChunk(uint8_t* data, uint32_t size, uint8_t* image);
// Frees every shader and empties the table (game end and restart).
void Shader_Free();

int32_t Shader_Count();
CShader* Shader_Get(int32_t id);
bool Shader_Exists(int32_t id);
const char* Shader_GetName(int32_t id);
int32_t Shader_FindByName(const char* name);
void Shader_GetIds(std::vector<int32_t>& ids);

void Shader_SetPending(CShader* shader);
void Shader_ApplyPending();
// Selects a shader for drawing now (-1: none); an id outside the table is
// reported and changes nothing.
void Shader_Set(int32_t id);
// `shader_reset`: flushes, then selects no shader.
void Shader_Reset();
void Shader_UploadBuiltinUniforms();
CShader* Shader_Pending();
CShader* Shader_Current();
bool Shader_IsDirty();
