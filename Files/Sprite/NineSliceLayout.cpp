/*
 * Splits one axis of a frame into first margin, centre and last margin: NineSlice_Layout settles
 * the source edges and the centre's factor, and Place derives the destination edges from them, so
 * it has to run again whenever the source edges change.
 */
#include "Files/Sprite/NineSliceLayout.h"

#include <algorithm>

void NineSliceAxis::Place() {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[1] + factor * (s[2] - s[1]);
    d[3] = d[2] + (s[3] - s[2]);
}

NineSliceAxis NineSlice_Layout(float size, float frame, float first, float last) {
    const float a = std::clamp(first, 0.0f, std::max(frame, 0.0f));
    const float b = std::clamp(last, 0.0f, std::max(frame - a, 0.0f));
    const float middle = frame - a - b;
    NineSliceAxis axis{};
    float lastUsed;
    if (a > size) {
        axis.s[1] = size;
        lastUsed = 0;
        axis.factor = 0;
    } else {
        axis.s[1] = a;
        // Size 100, frame 32, margins 8 and 8: factor (100 - 16) / 16 = 5.25, destination edges 0,
        // 8, 92, 100.
        if (a + b <= size) {
            lastUsed = b;
            axis.factor = middle > 0 ? (size - a - b) / middle : 0;
        } else {
            lastUsed = size - a;
            axis.factor = 0;
        }
    }
    axis.s[0] = 0;
    axis.s[2] = axis.s[1] + middle;
    axis.s[3] = axis.s[2] + lastUsed;
    axis.Place();
    return axis;
}
