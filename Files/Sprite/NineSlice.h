#pragma once
// Nine-slice settings of a sprite: the frame drawn as nine stretched or
// tiled pieces. Drawing routes here when a sprite has them enabled.
#include <cstdint>

class CSprite;

class CNineSliceData {
public:
    // ignoreOrigin: the area starts at (x, y) rather than around the origin.
    void Draw(uint32_t colour, int frame, CSprite* sprite, bool ignoreOrigin, float x, float y, float width,
              float height, float angle, float alpha);
};
