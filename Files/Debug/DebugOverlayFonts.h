#pragma once
// Extra glyphs for the overlay's GUI font: scripts queue font files
// (dbg_add_font_glyphs) and the next frame begin merges each one's glyphs
// of a named range set into the default font, then rebuilds the font
// texture.
#include <cstdint>

#include <imgui.h>

// Takes over data (a memory-manager block of size bytes) and queues it.
void DebugOverlay_QueueFontRequest(uint8_t* data, int size, int pixelSize, int rangeKind);
// The same for a font file of the save area, else of the bundle; a file in
// neither (or over 2 GB) queues nothing.
void DebugOverlay_QueueFontFile(const char* name, int pixelSize, int rangeKind);
// Merges every queued request, newest first, and empties the queue. A
// request whose data is no outline font is dropped with a console line.
void DebugOverlay_ProcessFontRequests();
int DebugOverlay_QueuedFontRequests();
// The glyph ranges of a range kind: 0 Greek, 1 Korean, 2 Japanese, 3
// Chinese (full), 4 Chinese (simplified, common), 5 Cyrillic, 6 Thai, 7
// Vietnamese; any other kind U+0020..U+00FF.
const ImWchar* DebugOverlay_GlyphRanges(int rangeKind);
