#pragma once
// The PNG writer behind screenshots and surface saves: 8-bit RGBA rows in,
// a PNG file in the save area out.
#include <cstdint>

// Writes width x height RGBA pixels (rows top first, bytes R, G, B, A) to the
// save-area mapping of path, creating its directories. False when the image
// cannot be encoded or the path cannot be written (a path that climbs out of
// the save area included); every failure is logged on the console.
bool write_png_file(const char* path, const uint8_t* pixels, int width, int height);
