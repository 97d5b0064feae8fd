#pragma once
// The area under a parameter channel between two positions: how far an
// image speed that a track animates has moved a sprite since its keyframe
// began, in the sequence's frames.
#include <cstdint>
#include <vector>

#include "Files/Sequence/ChannelPointCache.h"

// The integral of the channel's points from `start` to `head`: before the
// first point the first value holds, after the last point reached the last
// value holds, and between two points the value steps (interpolation 0) or
// runs straight (1). 0 when the head is not past the start; never below 0.
// The points must not be empty.
float ChannelPoints_Integrate(const std::vector<ChannelPoint>& points, int32_t interpolation, float start,
                              float head);
