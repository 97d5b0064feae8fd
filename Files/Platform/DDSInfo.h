#pragma once
// Readers of the DDS header for the back end's compressed textures: block
// formats whose payload is one byte per pixel (DXT5, and BC7 through a DX10
// header).
#include <cstdint>

// Compressed texture formats the back end knows by number.
constexpr int kDDSFormatDXT5 = 5;
constexpr int kDDSFormatBC7 = 16;

// True when the data holds a whole DDS header: the "DDS " magic, header size
// 124, pixel-format size 32, pixel-format flags 4 (a four-character code),
// and the code "DXT5" (format 5) or "DX10" (format 16 for DXGI format 98;
// any other DXGI format leaves *format as the caller set it).
bool GetDDSInfo(const void* data, int size, int* width, int* height, int* format);
// A new buffer of width * height bytes copied from after the header, or null
// for other codes or when the data is shorter than that.
unsigned char* GetDDSPayload(const void* data, int size, int width, int height);
