// Touch tracks: one per held device, sampled once per frame.
#include "Files/IO/TouchTracks.h"

#include <cmath>

#include "Files/IO/IO.h"
#include "Linux/LinuxWindow.h"

namespace {

// What a display without a physical size is taken to have.
constexpr float kTouchFallbackDpi = 96.0f;

std::vector<TouchTrack> s_touchTracks;
int32_t s_nextTouchId = 0;

// The result is a divisor, so zero, negative, NaN and infinite readings all take the fallback.
float TouchUsableDpi(float dpi) { return dpi > 0.0f && std::isfinite(dpi) ? dpi : kTouchFallbackDpi; }

}  // namespace

void TouchTrack::Add(const TouchSample& sample) {
    ring[write] = sample;
    write = (write + 1) % TOUCH_RING_SIZE;
    // Moving oldest on keeps a full ring from looking empty: when write wraps from 63 to 0 and
    // meets oldest at 0, oldest becomes 1 and Count gives 63.
    if (write == oldest) oldest = (oldest + 1) % TOUCH_RING_SIZE;
}

int32_t TouchTrack::Count() const { return (write - oldest + TOUCH_RING_SIZE) % TOUCH_RING_SIZE; }

const TouchSample* TouchTrack::Sample(int32_t age) const {
    if (age < 0 || age >= Count()) return nullptr;
    // The added multiple keeps the dividend positive, since % keeps the sign: write 0 and age 0
    // give 127 % 64 = 63.
    return &ring[(write - 1 - age + 2 * TOUCH_RING_SIZE) % TOUCH_RING_SIZE];
}

float Touch_DpiX() { return TouchUsableDpi(Display_GetDpiX()); }
float Touch_DpiY() { return TouchUsableDpi(Display_GetDpiY()); }

float Touch_PixelsToInches(float dx, float dy) {
    // Each axis is scaled by its own DPI before the length is taken, so unequal densities don't
    // skew it.
    const float x = dx / Touch_DpiX();
    const float y = dy / Touch_DpiY();
    return std::sqrt(x * x + y * y);
}

TouchSample Touch_MakeSample(int64_t now, int32_t x, int32_t y) {
    return {now, x, y, static_cast<float>(x) / Touch_DpiX(), static_cast<float>(y) / Touch_DpiY()};
}

bool Touch_DeviceHeld(int32_t device) { return IO_MouseDown(1, device); }

void Touch_UpdateTracks(int64_t now) {
    // Runs before new releases are marked, so a track released below stays readable until the next
    // call.
    std::erase_if(s_touchTracks, [](const TouchTrack& track) { return track.released; });
    const InputState& in = g_InputState;
    for (TouchTrack& track : s_touchTracks) {
        if (Touch_DeviceHeld(track.device)) {
            track.Add(Touch_MakeSample(now, in.rawMouseX[track.device], in.rawMouseY[track.device]));
        } else {
            // No sample is added here, so Latest remains the last position seen while held.
            track.released = true;
            track.releaseTime = now;
        }
    }
    for (int32_t device = 0; device < INPUT_DEVICE_COUNT; ++device) {
        if (!Touch_DeviceHeld(device)) continue;
        bool tracked = false;
        for (const TouchTrack& track : s_touchTracks) tracked = tracked || track.device == device;
        if (tracked) continue;
        // Growing the vector can move the tracks, so pointers from Touch_FindTrack must not be
        // kept across an update.
        TouchTrack& track = s_touchTracks.emplace_back();
        track.device = device;
        track.id = s_nextTouchId++;
        track.first = Touch_MakeSample(now, in.rawMouseX[device], in.rawMouseY[device]);
        // The press position is also kept in first, which outlasts the ring's dropped samples.
        track.Add(track.first);
    }
}

const std::vector<TouchTrack>& Touch_Tracks() { return s_touchTracks; }

const TouchTrack* Touch_FindTrack(int32_t id) {
    for (const TouchTrack& track : s_touchTracks)
        if (track.id == id) return &track;
    return nullptr;
}

// The id counter runs on, so a device still held gets a new track under a new id at the next
// update.
void Touch_ClearTracks() { s_touchTracks.clear(); }
