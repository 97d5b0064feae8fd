#pragma once
// Debug text and rectangles drawn straight into the vertex batch in the
// built-in bitmap font (the audio engine's and the texture groups' debug
// pages), under a render-state bracket of their own. Colours have red in the
// low byte.
#include <cstdint>

struct SplashVertex;

// Graphics start-up: makes the font texture once and resets the line height.
void DebugOverlay_ResetClassic();
// The bracket: a 2D view of the window, no depth test, culling, lighting or
// fog, blending on, the font bound; the end restores all of it.
void DebugOverlay_BeginClassicDraw();
void DebugOverlay_EndClassicDraw();
void DebugOverlay_BindFont();
// Draws at most maxChars characters of text from (x, y); the pen's travel
// in pixels. A tab moves the pen to the next multiple of 64; bytes above 136
// draw nothing.
int DebugOverlay_DrawText(uint32_t colour, const char* text, int maxChars, float x, float y, float scaleX,
                          float scaleY);
// The advance of the first maxChars characters (0 when maxChars <= 0).
int DebugOverlay_TextWidth(const char* text, int maxChars);
// The vertices DebugOverlay_DrawText writes for the text (6 per drawn
// character, into out, which holds 6 x maxChars), and the pen's travel.
int DebugOverlay_TextVertices(uint32_t colour, const char* text, int maxChars, float x, float y, float scaleX,
                              float scaleY, SplashVertex* out, int* written);
