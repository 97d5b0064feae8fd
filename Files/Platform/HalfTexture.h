#pragma once
// Box-filter reduction of pixel images, used to shrink texture pages for the
// global texture scale. Both work in place (dst may be src): each destination
// pixel reads only source pixels at or after its own position.

// Each destination pixel is the average of the 2 x 2 source block at
// (x * srcWidth / dstWidth, y * srcHeight / dstHeight), in 16.16 fixed point;
// the block is clipped to the source's last row and column.
void HalfTextureRGBA(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src);
// The same on 3-byte pixels; logs its arguments first.
void HalfTextureRGB(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src);
