#pragma once
// The PNG decoder: whole images in memory to 8-bit RGBA through libpng.

// RGBA pixels of an encoded PNG, or null when the data is not a readable PNG.
unsigned char* DecodePNG(const void* data, int size, int* width, int* height, bool applyGlobalScale);
void FreeDecodedPNG(unsigned char* pixels);
