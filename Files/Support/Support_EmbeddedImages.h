#pragma once
// The archive of images built into the program: 17 images, little-endian
// {count, count x {size, offset}} followed by the images from offset 256,
// each at a multiple of 128. Images 0 to 14 are "RAW " 64 x 64 (1 to 14 the
// particle shapes in shape order), 15 the debug overlay's 256 x 128 font
// (ASCII code c in the 16 x 16 cell at column c % 16, row c / 16), 16 a PNG.
// A "RAW " image is {"RAW ", u32 width, u32 height, u32 0} and RGBA pixels.
#include <cstdint>

constexpr int EMBEDDED_IMAGE_COUNT = 17;

// The program's archive, made on first use and never changed afterwards.
const uint8_t* EmbeddedImages_Archive();
// Remembers the archive (and its extent) for the lookups below.
void EmbeddedImages_Init(const uint8_t* archive);
// Whether the address lies in [archive, archive + sum of image sizes).
bool EmbeddedImages_Contains(const void* address);
// Image n's bytes and size, or null for an unknown n or before Init.
const uint8_t* EmbeddedImages_GetImage(int n, uint32_t* size);
// A texture of image n, made by the back end from the image's bytes (which
// stay in the archive); null for an unknown n.
struct GraphicsTexture;
GraphicsTexture* EmbeddedImages_LoadTexture(int n);
