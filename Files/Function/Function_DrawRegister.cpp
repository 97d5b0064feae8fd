// The graphics registration: the built-in groups of the window, drawing,
// fonts, text, sprites and surfaces, in the order that fixes their ids.
#include "Files/Font/FontTable.h"
#include "Files/Font/Text.h"
#include "Files/Function/Function_DebugOverlay.h"
#include "Files/Function/Function_TextureQuery.h"
#include "Files/Graphics/Graphics.h"
#include "Files/Sprite/Sprite.h"

void Graphics_RegisterBuiltins() {
    Window_RegisterBuiltins();
    Draw_RegisterBuiltins();
    Colour_RegisterBuiltins();
    Font_RegisterGraphicsBuiltins();
    TextureQuery_RegisterBuiltins();
    Text_RegisterBuiltins();
    SpriteDraw_RegisterBuiltins();
    Surface_RegisterBuiltins();
    Skeleton_RegisterBuiltins();
    VectorSpriteAA_RegisterBuiltins();
    // ref_create will come here, before the debug overlay's group.
    DebugOverlay_RegisterBuiltins();
    ApplicationSurface_RegisterBuiltins();
    GUISize_RegisterBuiltins();
}
