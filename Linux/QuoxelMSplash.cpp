// The splash picture "splash.png" of the bundle, shown before the first
// frame of every pass.
#include "Files/Graphics/Graphics.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Linux/QuoxelM.h"
#include "Linux/Dialog.h"
#include "Platform/MemoryManager.h"
#include "Quoxel.h"
#include <cstdio>
#include <cstdlib>

static const char kSplashFile[] = "splash.png";
// Doubles as the loaded flag: DrawSplash loads while it is null, and the call with -1 resets it so
// that the next pass loads the picture again.
static void* s_splashData;
static GraphicsTexture* s_splashTexture;

static void LoadSplash() {
    uint32_t size = 0;
    s_splashData = LoadSave_ReadBundleFile(kSplashFile, &size);
    // RunSplash has already found the file in the bundle, so a failed read here ends the process.
    if (!s_splashData) {
        fputs("Unable to load the splash file\n", stderr);
        exit(1);
    }
    TextureSizeFormat info = {};
    s_splashTexture = Graphics::CreateTextureFromImage(s_splashData, static_cast<int>(size), &info, 0, 1);
}

// A negative frame frees the image bytes; other values draw the picture, and the number itself
// makes no difference.
void DrawSplash(int frame) {
    if (frame < 0) {
        MemoryManager::Free(s_splashData);
        s_splashData = nullptr;
        return;
    }
    if (!s_splashData) LoadSplash();
    const float width = static_cast<float>(WindowSize.width);
    const float height = static_cast<float>(WindowSize.height);
    GR_Draw_Clear(0xFF000000u);
    GR_SetViewport(0, 0, WindowSize.width, WindowSize.height);
    GR_SetView2D(0, 0, width, height, 0);
    const int triangleList = 4;
    auto* vertices = static_cast<SplashVertex*>(Graphics::AllocVerts(triangleList, s_splashTexture, sizeof(SplashVertex), 6));
    if (!vertices) return;
    // Two triangles sharing the corners 0,0 and 1,1 stretch the picture over the whole window,
    // whatever its proportions.
    const SplashVertex quad[6] = {
        {0, 0, 0xFFFFFFFFu, 0, 0, 0},          {1, 0, 0xFFFFFFFFu, width, 0, 0},
        {1, 1, 0xFFFFFFFFu, width, height, 0}, {1, 1, 0xFFFFFFFFu, width, height, 0},
        {0, 1, 0xFFFFFFFFu, 0, height, 0},     {0, 0, 0xFFFFFFFFu, 0, 0, 0},
    };
    for (int i = 0; i < 6; ++i) vertices[i] = quad[i];
}

void RunSplash() {
    if (!LoadSave_BundleFileExists(kSplashFile)) return;
    // Stays set for the whole loop, so it also holds during the Dialog_RunModal rounds.
    g_SplashActive = true;
    for (int frame = 0; frame < 180; ++frame) {
        GR_BeginScene();
        DrawSplash(1);
        GR_EndScene(true);
        Dialog_RunModal();
    }
    DrawSplash(-1);
    g_SplashActive = false;
}
