// Glyph runs of sprite fonts draw sprite frames; until sprite drawing is in
// the runner they draw nothing.
#include "Files/Font/FontRun.h"

void FontRun_SpriteDraw(CFontQX*, const uint32_t*, float, float, float, float, float, uint32_t, float) {}
void FontRun_SpriteDrawSpaced(CFontQX*, const uint32_t*, float, float, float, float, uint32_t) {}
void FontRun_SpriteDrawColour(CFontQX*, const uint32_t*, float, float, float, float, float, int, uint32_t, uint32_t,
                              uint32_t, uint32_t, float) {}
