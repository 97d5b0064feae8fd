#pragma once
// Animated GIFs recorded from surfaces. A GIF is opened at a size, takes
// frames from surfaces (quantised to the fixed 3-3-2 palette, or to a
// palette of their own learned by NeuQuant), and is encoded in one go into
// a grow buffer when it is saved. Every frame loops forever and carries its
// own delay. GIFs are named by their slot in a table; saving empties it.
#include <cstdint>

// The 3-3-2 palette entry of a colour (red in the low byte).
int Gif_FixedPaletteIndex(uint32_t colour);
// The GIF's slot, -1 when its encoder cannot be opened. Width and height
// must be 1..65535 (the caller reports other sizes).
int32_t Gif_Open(int32_t width, int32_t height, bool hasBackground, uint32_t background);
// Adds the surface's contents from (x, y) as a frame of `delay` hundredths
// of a second; quality 0 uses the fixed palette. 0 when done (also when the
// surface could not be read back), -1 for no such GIF or surface, or a
// surface not of the RGBA format (reported on the console).
int32_t Gif_AddSurface(int32_t gif, int32_t surface, int32_t delay, int32_t x, int32_t y, int32_t quality);
// Encodes the GIF and empties its slot: the index of the buffer that holds
// the file, -1 for no such GIF.
int32_t Gif_SaveBuffer(int32_t gif);
// Encodes the GIF into a file of the save area: 0, or -1 for no such GIF.
int32_t Gif_Save(int32_t gif, const char* fileName);
// Frees every GIF still open (game end).
void Gif_FreeAll();
