#pragma once
// Stand-in for the PNG decoder of the image subsystem until it lands.

// RGBA pixels of an encoded PNG, or null when the data is not a readable PNG.
unsigned char* DecodePNG(const void* data, int size, int* width, int* height, bool applyGlobalScale);
void FreeDecodedPNG(unsigned char* pixels);
