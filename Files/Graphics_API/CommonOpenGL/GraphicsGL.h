#pragma once
// State shared by the units of the OpenGL back end (device, textures,
// shaders, states, batching). Nothing outside Files/Graphics_API includes it.
#include <cstdint>

#include "Files/Graphics/Graphics.h"
#include "Files/Graphics_API/CommonOpenGL/GLFunctions.h"
#include "Files/Graphics_API/CommonOpenGL/GLTexture.h"

struct GLCaps {
    int32_t major = 1;
    int32_t minor = 0;
    int32_t maxTextureSize = 2048;
    char* glslVersion = nullptr;
    bool vbo = true;
    bool npot = true;
    bool depth24 = true;
    bool depthTexture = true;
    bool minMaxBlend = true;
    bool packedDepthStencil = false;
    bool stencil8 = false;
    float maxMipBias = 4.0f;
    bool anisotropy = false;
    int32_t maxAnisotropy = 1;
    bool rgba16f = false;
    bool rg16f = false;
    bool rgba32f = false;
    bool rg32f = false;
    bool rg8 = false;
    bool sizedHalfFloat = false;
    bool sizedFloat = false;
    bool sizedRG8 = false;
    bool lodControl = true;
};

extern GLCaps g_GLCaps;

namespace Graphics {

// ---- Device ----
extern bool g_Started;
extern bool g_InScene;
extern int32_t g_FrameCount;
extern bool g_Presented;
extern int32_t g_ViewportX, g_ViewportY, g_ViewportW, g_ViewportH;
extern int32_t g_ScissorX, g_ScissorY, g_ScissorW, g_ScissorH;
extern int32_t g_TargetWidth, g_TargetHeight;
// +1 drawing to the back buffer, -1 to a texture render target.
extern int32_t g_TargetOrientation;
extern GLTexture* g_ScreenTexture;
extern uint32_t g_ClearColour;
extern int32_t g_ClearCount;
extern bool g_DrawToClear;
extern bool g_InterpolatePixels;

// Parses a GL_VERSION text as the device does (see Graphics::DetectCapabilities).
void ParseVersion(const char* text, int32_t* major, int32_t* minor, bool* detected);
// True when `name` occurs in `list` not followed by a digit, letter or '_'.
bool HasExtension(const char* list, const char* name);
// Fills the surface-format flags of `caps` from its version and `extensions`, logging.
void DetectFormatCaps(GLCaps& caps, const char* extensions);
void RebindFramebuffer(uint32_t name, const char* file, int line);
extern uint32_t g_CurrentFramebuffer;
// Render-target depth (set by the surface stack; 0 = drawing to the back buffer).
extern int32_t g_TargetStackDepth;

// ---- Textures ----
extern GLTexture* g_TextureList;
extern GLTexture* g_WhiteTexture;
extern int32_t g_ActiveStage;
extern GLTexture* g_StageTexture[8];
extern bool g_StageChanged[8];
extern int32_t g_TextureBinds;
extern bool g_BindingInDraw;
int BytesPerPixel(int format);
// GL internal format, format and type of a surface format; false when it has none.
bool FormatMapping(int format, int* internalFormat, int* glFormat, int* type);
void CreateWhiteTexture();
void DestroyWhiteTexture();
void MakeStageActive(int stage);
void GenerateMipmaps(GLTexture* texture, int width, int height, const uint8_t* pixels);
void ReadTextureInfo(GLTexture* texture);

// ---- States ----
extern bool g_DepthTest, g_AlphaTest, g_Fog, g_Lighting;
extern int32_t g_CullMode, g_AlphaRef;
extern float g_FogColour[4];
extern float g_FogStart, g_FogEnd;
extern int32_t g_SamplerVersion;
void ApplySamplerStates();
void ResetBackEndStates();

// ---- Shaders ----
extern int32_t g_CurrentUserProgram;
extern int32_t g_PendingUserProgram;
extern bool g_ProgramChangePending;
extern uint32_t g_GLProgramInUse;
void UseGLProgram(uint32_t program);
void DeletePrograms();
void RelinkPrograms();
void FreeProgramTable();
// Makes `id` (-1: the built-in programs) the pending user program.
void SetPendingProgram(int32_t id);

// ---- Matrices ----
extern int32_t g_MatrixVersion;

// ---- Batch ----
void ResetBatch();
void ForgetBatchTexture(GLTexture* texture);

}  // namespace Graphics
