#pragma once
// The GIF decoder over giflib: the first image of a file, on its logical
// screen, to RGBA.

// RGBA pixels of the logical screen's size, or null when giflib cannot read
// the file. Pixels of the transparent colour get alpha 0; with fill, each of
// them takes the mean colour of its opaque neighbours (so filtered edges of
// transparent areas do not darken). Parts of the screen the first image does
// not cover, and images without any colour map, stay cleared.
unsigned char* ReadGIF(const void* data, int size, int* width, int* height, bool fill);
// The logical screen's width and height; false when the header cannot be read.
bool GetGIFInfo(const void* data, int size, int* width, int* height);
void FreeDecodedGIF(unsigned char* pixels);
