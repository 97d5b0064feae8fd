#pragma once
// Every device holding button 1 is a touch: a track of its recent positions
// that lives from the frame the press is first seen until the frame after
// its release. Distances between touches are measured in inches, so each
// sample keeps its position divided by the display's DPI as well.
#include <cstdint>
#include <vector>

struct TouchSample {
    int64_t time;  // microseconds
    int32_t x, y;  // window pixels
    float inchX, inchY;
};

// The recent samples of one touch in a ring: equal write and oldest
// indices mean empty, and a full ring drops its oldest sample, so it holds
// at most TOUCH_RING_SIZE - 1.
constexpr int TOUCH_RING_SIZE = 64;

struct TouchTrack {
    int32_t device = 0;
    int32_t id = 0;
    TouchSample first{};
    TouchSample ring[TOUCH_RING_SIZE]{};
    int32_t write = 0;
    int32_t oldest = 0;
    bool released = false;
    int64_t releaseTime = -1;

    void Add(const TouchSample& sample);
    int32_t Count() const;
    // Age 0 is the latest sample, 1 the one before it; null past the ring.
    const TouchSample* Sample(int32_t age) const;
    const TouchSample* Latest() const { return Sample(0); }
};

// A sample of a window position taken at `now`; a display that reports no
// DPI counts as 96 dots per inch.
TouchSample Touch_MakeSample(int64_t now, int32_t x, int32_t y);
// The display's DPI per axis, 96 where it reports none.
float Touch_DpiX();
float Touch_DpiY();
// The length in inches of a vector of window pixels.
float Touch_PixelsToInches(float dx, float dy);

// Whether a device (0 to 9) holds button 1: the one thing that makes a touch.
bool Touch_DeviceHeld(int32_t device);

// One frame of tracking: drops the tracks released last frame, samples or
// releases the others, and opens a track for each newly held device.
void Touch_UpdateTracks(int64_t now);
// The tracks in creation order.
const std::vector<TouchTrack>& Touch_Tracks();
// Null when no track has that id.
const TouchTrack* Touch_FindTrack(int32_t id);
void Touch_ClearTracks();
