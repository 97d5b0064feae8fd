// Gradient colours and the run-length encoded masks of vector sprites.
#include <algorithm>

#include "Files/Sprite/VectorData.h"

uint32_t VectorGradient_ColourAt(const VectorFillStyle& gradient, int32_t ratio) {
    const uint32_t t = static_cast<uint32_t>(std::clamp(ratio, 0, 255));
    const std::vector<VectorGradientStop>& stops = gradient.stops;
    if (stops.empty()) return 0;
    if (t < stops[0].ratio) return stops[0].colour;
    size_t i = 1;
    while (i < stops.size() && stops[i].ratio < t) ++i;
    if (i == stops.size()) return stops.back().colour;
    const VectorGradientStop& a = stops[i - 1];
    const VectorGradientStop& b = stops[i];
    const uint32_t d = a.ratio == b.ratio ? 0 : ((t - a.ratio) * 256) / (b.ratio - a.ratio);
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t from = (a.colour >> shift) & 0xFF, to = (b.colour >> shift) & 0xFF;
        colour |= ((d * to) / 256 + (from * (256 - d)) / 256) << shift;
    }
    return colour;
}

void VectorMask_Decode(const uint8_t* data, uint32_t length, uint8_t* mask, int32_t rowBytes, int32_t rows) {
    uint32_t at = 0;
    uint32_t runLeft = 0;
    bool value = false;
    for (int64_t byte = 0; byte < int64_t{rowBytes} * rows; ++byte) {
        uint8_t bits = 0;
        for (int k = 0; k < 8; ++k) {
            if (runLeft == 0) {
                if (at >= length) {
                    mask[byte] = bits;
                    return;
                }
                value = (data[at] & 0x80) != 0;
                runLeft = (data[at] & 0x7Fu) + 1;
                ++at;
            }
            --runLeft;
            if (value) bits |= static_cast<uint8_t>(0x80 >> k);
        }
        mask[byte] = bits;
    }
}
