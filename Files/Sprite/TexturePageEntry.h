#pragma once
// A texture-page entry: where one sprite frame, font or background lies on a
// texture page. 22 bytes, read in place from the game file's TPAG chunk (whose
// loader replaces the texture field's page position with the texture id).
#include <cstdint>

struct TPE {
    uint16_t x, y;                          // top-left of the region on the page
    uint16_t width, height;                 // size of the region on the page
    uint16_t xOffset, yOffset;              // where the trimmed region lies in the frame
    uint16_t cropWidth, cropHeight;         // trimmed size in frame pixels
    uint16_t untrimmedWidth, untrimmedHeight;
    int16_t textureId;
};
static_assert(sizeof(TPE) == 22, "a texture-page entry is 22 bytes in the game file");
