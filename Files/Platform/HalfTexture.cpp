/*
 * Shrinks an image by averaging four source pixels for each destination pixel. Both entry points
 * run the same template, which differs only in bytes per pixel and takes rows as packed, with no
 * padding between them.
 */
#include "Files/Platform/HalfTexture.h"

#include "Files/Base/Console.h"

#include <cstdint>

namespace {

template <int kBytes>
void Half(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src) {
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    // Source pixels per destination pixel, times 65536. Going from 5 columns to 2 gives 163840,
    // which is 2.5, so x = 1 starts at column 2 and averages columns 2 and 3.
    const int64_t xStep = (int64_t{srcWidth} << 16) / dstWidth;
    const int64_t yStep = (int64_t{srcHeight} << 16) / dstHeight;
    for (int y = 0; y < dstHeight; ++y) {
        const int64_t sy = (y * yStep) >> 16;
        // At the last row the block uses that row twice, so there are still four samples to divide
        // by.
        const int64_t sy1 = sy + 1 < srcHeight ? sy + 1 : sy;
        const uint8_t* row0 = in + sy * srcWidth * kBytes;
        const uint8_t* row1 = in + sy1 * srcWidth * kBytes;
        for (int x = 0; x < dstWidth; ++x) {
            const int64_t sx = (x * xStep) >> 16;
            const int64_t sx1 = sx + 1 < srcWidth ? sx + 1 : sx;
            for (int c = 0; c < kBytes; ++c) {
                // At most 4 * 255 = 1020, which shifts down to 255; the fraction is dropped.
                const int sum = row0[sx * kBytes + c] + row0[sx1 * kBytes + c] + row1[sx * kBytes + c] +
                                row1[sx1 * kBytes + c];
                *out++ = static_cast<uint8_t>(sum >> 2);
            }
        }
    }
}

}  // namespace

void HalfTextureRGBA(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src) {
    Half<4>(dstWidth, dstHeight, dst, srcWidth, srcHeight, src);
}

void HalfTextureRGB(int dstWidth, int dstHeight, void* dst, int srcWidth, int srcHeight, const void* src) {
    g_RunnerConsole->Output("HalfTextureRGB( %d, %d, 0x%X, %d,%d, 0x%X\n", dstWidth, dstHeight,
                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(dst)), srcWidth, srcHeight,
                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(src)));
    Half<3>(dstWidth, dstHeight, dst, srcWidth, srcHeight, src);
}
