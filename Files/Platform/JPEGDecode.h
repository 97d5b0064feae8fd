#pragma once
// The JPEG decoder over libjpeg: one, three or four components to RGBA.

// RGBA pixels (grey g becomes g, g, g, 255; RGB gets alpha 255; four
// components are copied as they come), or null when libjpeg reports an error
// or the header cannot be read.
unsigned char* ReadJPEG(const void* data, int size, int* width, int* height);
// The output width and height from the header; false when it cannot be read.
bool GetJPEGInfo(const void* data, int size, int* width, int* height);
void FreeDecodedJPEG(unsigned char* pixels);
