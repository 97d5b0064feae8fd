#pragma once
// An instance's placement: maps room positions into its sprite's mask space
// by undoing the instance's position, rotation (degrees) and scale.
#include <cmath>

#include "Files/Sprite/Sprite_Class.h"

constexpr float kPlacementPi = 3.1415927f;

struct Placement {
    float x, y, xscale, yscale;
    bool rotated;
    float cosT, sinT;
    float ox, oy;

    Placement(const CSprite& sprite, float px, float py, float xs, float ys, float angle, bool rotate)
        : x(px), y(py), xscale(xs), yscale(ys), rotated(rotate), cosT(1), sinT(0),
          ox(static_cast<float>(sprite.xOrigin)), oy(static_cast<float>(sprite.yOrigin)) {
        if (rotated) {
            const float t = -angle * kPlacementPi / 180.0f;
            cosT = std::cos(t);
            sinT = std::sin(t);
        }
    }

    // The mask position of an offset from the instance's position.
    void MapOffset(float dx, float dy, float* mx, float* my) const {
        if (rotated) {
            const float rx = dx * cosT + dy * sinT;
            dy = dy * cosT - dx * sinT;
            dx = rx;
        }
        *mx = ox + dx / xscale;
        *my = oy + dy / yscale;
    }
    void Map(float px, float py, float* mx, float* my) const { MapOffset(px - x, py - y, mx, my); }
};

