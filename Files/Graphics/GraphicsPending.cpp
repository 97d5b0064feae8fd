// No graphics back end exists yet: nothing is drawn, no frame is presented
// and no texture can be made.
#include "Files/Graphics/GraphicsPending.h"

bool PresentFlag = false;
WindowSizePair WindowSize = {0, 0};

void Draw_InitCircleTable() {}
void View_ResetAll() {}
void Camera_RegisterBuiltins() {}
bool GR_BeginScene() { return false; }
void GR_EndScene(bool) {}
void GR_Draw_Clear(uint32_t) {}
void GR_SetViewport(int, int, int, int) {}
void GR_SetView2D(float, float, float, float, float) {}

namespace Graphics {
GraphicsTexture* CreateTextureFromImage(const void*, int, TextureSizeFormat*, int, int) { return nullptr; }
void* AllocVerts(int, GraphicsTexture*, int, int) { return nullptr; }
void Flush() {}
}  // namespace Graphics

void Graphics_RegisterBuiltins() {}
void Matrix_RegisterBuiltins() {}
void VertexBuffer_RegisterFunctions() {}
void VertexBuffer_RegisterWriters(unsigned char) {}
void Shader_RegisterBuiltins() {}
void VertexFormat_RegisterBuiltins() {}
void VertexFormat_FreeAll() {}
void Graphics_ReleaseDevice() {}
void RenderState_Shutdown() {}
