/*
 * Checks CompareRecording against recordings made by cutting and joining pieces of one synthetic
 * render, so no audio device is needed. Each table entry turns the render into what a device might
 * have written and states the expected errors and gaps. Buffers hold interleaved stereo, so frame
 * f sits at samples 2f and 2f + 1.
 */
#include "DeviceTestSupport.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace recording_compare_test {

// One 16-bit step on the float scale, the tolerance every case is compared with.
constexpr float kStep = 1.0f / 32768;
constexpr size_t kBlock = 800;

constexpr size_t kZeroCrossing = 2800;

// A render like the device tests': silence, the test tone on both channels
// (a mono, non-spatial source), silence again; one frame of the tone is
// silent, as where a wave crosses zero.
std::vector<float> Render() {
    std::vector<float> frames(2 * 26000, 0.0f);
    std::vector<int16_t> tone = TestTone();
    // The tone starts at frame 1000, so its sample 1800 lands on frame 2800, the one silenced
    // below.
    for (size_t i = 0; i < tone.size(); ++i) frames[2 * (1000 + i)] = frames[2 * (1000 + i) + 1] = tone[i] / 32768.0f;
    frames[2 * kZeroCrossing] = frames[2 * kZeroCrossing + 1] = 0.0f;
    return frames;
}

std::vector<float> Silence(size_t frames) { return std::vector<float>(2 * frames, 0.0f); }

// Takes frames first up to but not including end, so adjoining cuts share a boundary without
// repeating a frame.
std::vector<float> Frames(const std::vector<float>& from, size_t first, size_t end) {
    return std::vector<float>(from.begin() + static_cast<std::ptrdiff_t>(2 * first),
                              from.begin() + static_cast<std::ptrdiff_t>(2 * end));
}

std::vector<float> Join(const std::vector<std::vector<float>>& parts) {
    std::vector<float> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

struct Case {
    std::string name;
    std::function<std::vector<float>(const std::vector<float>&)> record;  // what the device wrote
    size_t beyondTolerance;  // at least this many; 0: exactly none
    size_t gaps;             // of a recording that passes
};

// What a late feed does to a recording passes; a sample the device got
// wrong, or a frame it never had, fails.
TEST(RecordingCompare, GapsAndRepeatsPassWrongSamplesFail) {
    const std::vector<Case> cases = {
        {"as rendered", [](const auto& r) { return r; }, 0, 0},
        {"two gaps between blocks",
         [](const auto& r) {
             return Join({Frames(r, 0, 2600), Silence(357), Frames(r, 2600, 5000), Silence(1024), Frames(r, 5000, 26000)});
         },
         0, 2},
        {"a gap of one frame",
         [](const auto& r) { return Join({Frames(r, 0, 3333), Silence(1), Frames(r, 3333, 26000)}); }, 0, 1},
        {"a gap at a silent frame of the render",
         [](const auto& r) {
             // Frame 2800 is dropped, and one of the 200 silent frames stands in for it; the
             // comparison must not count it as lost.
             return Join({Frames(r, 0, kZeroCrossing), Silence(200), Frames(r, kZeroCrossing + 1, 26000)});
         },
         0, 1},
        {"a block played again after a gap",
         [](const auto& r) {
             // The cut ends at frame 3400 and resumes at 2600, so the 800 frames between are heard
             // twice.
             return Join({Frames(r, 0, 1000 + 3 * kBlock), Silence(500), Frames(r, 1000 + 2 * kBlock, 26000)});
         },
         0, 1},
        {"one sample two steps off",
         [](const auto& r) {
             auto heard = r;
             // The right channel of frame 4321 alone is changed, by twice the tolerance.
             heard[2 * 4321 + 1] += 2 * kStep;
             return heard;
         },
         1, 0},
        {"one sample two steps off right after a gap",
         [](const auto& r) {
             auto heard = Join({Frames(r, 0, 4000), Silence(300), Frames(r, 4000, 26000)});
             // Recorded frame 4310 is render frame 4010, ten frames past the gap, so finding the
             // signal again must not hide the error.
             heard[2 * (4000 + 300 + 10)] -= 2 * kStep;
             return heard;
         },
         1, 1},
        {"a sounding frame recorded as silence",
         [](const auto& r) {
             auto heard = r;
             // Silence replaces the frame instead of being inserted, so the render's frame is lost
             // and both its samples count as wrong.
             heard[2 * 5005] = heard[2 * 5005 + 1] = 0.0f;
             return heard;
         },
         2, 0},
        {"a block left out behind a gap",
         [](const auto& r) { return Join({Frames(r, 0, 3000), Silence(400), Frames(r, 3000 + kBlock, 26000)}); }, 2, 0},
    };
    const std::vector<float> rendered = Render();
    for (const Case& c : cases) {
        RecordingMatch match = CompareRecording(c.record(rendered), rendered, kStep);
        if (c.beyondTolerance == 0) {
            EXPECT_EQ(match.beyondTolerance, 0u) << c.name;
            EXPECT_EQ(match.gaps, c.gaps) << c.name;
        } else {
            // Only a lower bound is checked here, and the gap count is left unchecked, since a
            // mismatch may also spoil samples around it.
            EXPECT_GE(match.beyondTolerance, c.beyondTolerance) << c.name;
        }
        // Guards against a comparison that stops early and so finds no errors.
        EXPECT_GT(match.framesCompared, 22000u) << c.name;
    }
}

}  // namespace recording_compare_test
