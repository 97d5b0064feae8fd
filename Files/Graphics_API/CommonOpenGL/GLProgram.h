#pragma once
// One linked GLSL program with its sources (kept so it can be linked again
// after a context release), its samplers, the built-in attribute and uniform
// locations, and the table of its uniforms that handles index.
#include <cstdint>

struct GLSamplerEntry {
    char* name = nullptr;
    int32_t location = -1;
    int32_t stage = -1;
};

struct GLUniformEntry {
    char* name = nullptr;
    int32_t location = -1;
    uint32_t type = 0;
    int32_t components = 1;
    int32_t rows = 1;
    int32_t size = 1;
    int32_t arrayLength = 1;
};

struct GLDeclaredAttribute {
    int32_t location = -1;
    int32_t usage = 4;
    int32_t usageIndex = 0;
};

enum BuiltinUniform {
    U_MATRICES, U_BASE_TEXTURE, U_LIGHTING_ENABLED, U_VS_FOG_ENABLED, U_FOG_START, U_RCP_FOG_RANGE,
    U_PS_FOG_ENABLED, U_FOG_COLOUR, U_ALPHA_TEST_ENABLED, U_ALPHA_REF_VALUE, U_AMBIENT, U_DIR_LIGHTS_DIR,
    U_DIR_LIGHTS_COLOUR, U_POINT_LIGHTS_POSRANGE, U_POINT_LIGHTS_COLOUR, BUILTIN_UNIFORM_COUNT
};

struct GLProgram {
    uint32_t vertexShader = 0xFFFFFFFFu;
    uint32_t fragmentShader = 0xFFFFFFFFu;
    uint32_t program = 0xFFFFFFFFu;
    char* vertexSource = nullptr;
    char* fragmentSource = nullptr;
    char* name = nullptr;  // the game's shader name, for messages; null for the built-in programs
    GLSamplerEntry* samplers = nullptr;
    int32_t samplerCount = 0;
    int32_t attribPosition = -1, attribNormal = -1, attribTexCoord = -1, attribColour = -1;
    int32_t attribPage = -1;  // the texture page of a vertex, in the programs drawing several
    GLDeclaredAttribute* declared = nullptr;
    int32_t declaredCount = 0;
    char** declaredNames = nullptr;
    int32_t uniformLocations[BUILTIN_UNIFORM_COUNT];
    GLUniformEntry* uniforms = nullptr;
    int32_t uniformCount = 0;
    int32_t matrixVersion = -1;
};

namespace Graphics {
GLProgram* GetProgram(int32_t id);
// The program of the current user shader, or null when the built-ins draw.
GLProgram* CurrentUserProgram();
// The built-in program for a layout mask (bits: 1 position, 2 colour, 4
// texture coordinate, 8 normal) and the current fog, alpha-test and lighting
// states; null when none fits. Sets the number of lights to upload. A batch
// of opaque white vertices without fog or alpha test gets the texture-only
// program for mask 7, a batch over several textures a paged one.
GLProgram* ChooseBuiltinProgram(int layoutMask, int* lightCount);
// The id of the built-in program drawing a batch over several textures
// (pages), with or without the colour product; -1 when it is not compiled.
int32_t PagedProgramId(bool opaqueWhite);
void UploadMatrices(GLProgram* program);
void UploadPerDrawUniforms(GLProgram* program, bool builtin, int lightCount);
void UploadLights(GLProgram* program, int count);
}  // namespace Graphics
