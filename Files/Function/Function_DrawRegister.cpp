// The graphics registration: the built-in groups of drawing, in the order
// that fixes their ids.
#include "Files/Graphics/Graphics.h"

void Graphics_RegisterBuiltins() {
    Draw_RegisterBuiltins();
    Colour_RegisterBuiltins();
    Surface_RegisterBuiltins();
    ApplicationSurface_RegisterBuiltins();
}
