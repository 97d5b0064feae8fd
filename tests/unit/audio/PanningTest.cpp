// Gains per output channel from a source's place seen by the listener.
#include "tests/unit/audio/AudioTestEngine.h"
#include "ZZAL/src/ZZALPanning.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kAhead = 0.70710678f;  // cos(pi/4)

// One source in an engine of its own. Distance model 0 switches attenuation off, so a test that
// sets no other model sees panning alone. Gains() computes afresh from the current fields, so a
// test may change the source between two calls.
struct Placed {
    AudioTestEngine engine;
    ZZALSource source;
    Placed() { source.distanceModel = 0; }
    ZZALSourceGains Gains() { return zzalComputeSourceGains(source, engine.Context(), engine.Device(), source.gain); }
    void At(float x, float y, float z) {
        source.position[0] = x;
        source.position[1] = y;
        source.position[2] = z;
    }
};

// The rows go clockwise from straight ahead, a quarter turn every 128. Constant power means the
// squares of left and right add up to 1: ahead, 0.7071 on both sides gives 0.5 + 0.5, so a sound
// keeps its loudness as it circles the listener.
TEST(Panning, TheStereoTableIsConstantPower) {
    AudioTestEngine engine;
    const ALCdevice_struct& device = engine.Device();
    EXPECT_EQ(device.channelCount, 2);
    EXPECT_NEAR(device.panning[0][0], kAhead, 1e-6);
    EXPECT_NEAR(device.panning[0][1], kAhead, 1e-6);
    EXPECT_NEAR(device.panning[128][1], 1.0f, 1e-6);  // right
    EXPECT_NEAR(device.panning[128][0], 0.0f, 1e-6);
    EXPECT_NEAR(device.panning[384][0], 1.0f, 1e-6);  // left
    EXPECT_NEAR(device.panning[256][0], kAhead, 1e-6);  // behind: between the two again
    for (int r = 0; r < ZZAL_PANNING_ROWS; ++r) {
        float power = device.panning[r][0] * device.panning[r][0] + device.panning[r][1] * device.panning[r][1];
        EXPECT_NEAR(power, 1.0f, 1e-5) << "row " << r;
    }
}

TEST(Panning, DirectionsOnAStereoDevice) {
    struct Case {
        const char* what;
        float x, y, z;
        bool listenerLooksAlongPlusZ;
        float left, right;
    };
    // An even split over two channels, for places that have no direction in the horizontal plane.
    // It equals kAhead in value, but stands for the ambient share instead of a table row.
    const float kHalf = 1.0f / std::sqrt(2.0f);
    const Case kCases[] = {
        {"ahead, far", 0, 0, -10, false, kAhead, kAhead},
        {"hard right", 10, 0, 0, false, 0.0f, 1.0f},
        {"at the listener", 0, 0, 0, false, kHalf, kHalf},
        {"straight above: all ambient", 0, 10, 0, false, kHalf, kHalf},
        // The engine's listener looks along +z with y up: +x is on its left.
        {"+x with the engine's listener", 10, 0, 0, true, 1.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        Placed placed;
        if (c.listenerLooksAlongPlusZ) {
            // Forward (0, 0, 1), then up (0, 1, 0). Their cross product, the listener's right, is
            // (-1, 0, 0), so a source at +x is heard on the left.
            const float orientation[] = {0, 0, 1, 0, 1, 0};
            zzalListenerfv(ZZAL_ORIENTATION, orientation);
        }
        placed.At(c.x, c.y, c.z);
        ZZALSourceGains gains = placed.Gains();
        EXPECT_NEAR(gains.channel[0], c.left, 1e-5) << c.what;
        EXPECT_NEAR(gains.channel[1], c.right, 1e-5) << c.what;
        EXPECT_EQ(gains.frequencyFactor, 1.0f) << c.what;
    }
}

TEST(Panning, DistanceModels) {
    struct Case {
        int32_t model;
        float minDistance, maxDistance, rolloff, d;
        float attenuation;
    };
    // Worked rows: inverse is min / (min + k(d - min)), so d 4 gives 1/4; clamped, d 20 counts as
    // 10 and gives 0.1, unclamped 0.05. Linear is 1 - k(d - min) / (max - min), so d 3.5 with k 2
    // gives 1 - 5/10. Exponent is (d / min)^-k, 4^-2. The faded models reach 0 at the maximum
    // distance, and model 0 or an unknown one leaves the gain at 1.
    const Case kCases[] = {
        {ZZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 0.5f, 1.0f},
        {ZZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 4, 0.25f},
        {ZZAL_INVERSE_DISTANCE_CLAMPED, 1, 10, 1, 20, 0.1f},
        {ZZAL_INVERSE_DISTANCE, 1, 10, 1, 20, 0.05f},
        {ZZAL_LINEAR_DISTANCE_CLAMPED, 1, 11, 1, 6, 0.5f},
        {ZZAL_LINEAR_DISTANCE, 1, 11, 2, 11, 0.0f},  // -1 with k = 2, held at the min gain 0
        {ZZAL_LINEAR_DISTANCE, 1, 11, 2, 3.5f, 0.5f},
        {ZZAL_EXPONENT_DISTANCE, 1, 10, 2, 4, 1.0f / 16},
        {ZZAL_INVERSE_DISTANCE_FADED, 1, 10, 1, 10, 0.0f},
        {ZZAL_EXPONENT_DISTANCE_FADED, 1, 10, 1, 10, 0.0f},
        {0, 1, 10, 1, 50, 1.0f},
        {0x1234, 1, 10, 1, 50, 1.0f},
    };
    for (const Case& c : kCases) {
        Placed placed;
        placed.source.distanceModel = c.model;
        placed.source.referenceDistance = c.minDistance;
        placed.source.maxDistance = c.maxDistance;
        placed.source.rolloffFactor = c.rolloff;
        placed.source.nonSpatial = true;  // the block gain alone, on every channel
        placed.At(0, 0, -c.d);
        EXPECT_NEAR(placed.Gains().channel[0], c.attenuation, 1e-5) << std::hex << c.model << " d " << c.d;
    }
}

TEST(Panning, MinGainConeListenerGainAndDoppler) {
    Placed floor;
    floor.source.distanceModel = ZZAL_INVERSE_DISTANCE_FADED;
    floor.source.maxDistance = 10;
    floor.source.minGain = 0.5f;
    floor.source.nonSpatial = true;
    floor.At(0, 0, -10);
    zzalListenerf(ZZAL_GAIN, 0.5f);
    // The faded model gives 0 at its maximum distance, which the minimum raises to 0.5 before the
    // listener halves it. Applying the listener gain ahead of the minimum would give 0.5 instead.
    EXPECT_NEAR(floor.Gains().channel[0], 0.25f, 1e-6);  // min gain x listener gain

    Placed cone;
    cone.source.nonSpatial = true;
    cone.source.coneInnerAngle = 90;
    cone.source.coneOuterAngle = 270;
    cone.source.coneOuterGain = 0.2f;
    cone.At(0, 0, -5);
    cone.source.direction[2] = -1;  // facing away: 180 degrees from the listener
    // 180 lies midway between the inner 90 and the outer 270, so the gain is midway between 1 and
    // 0.2: 1 - 0.8 * 90 / 180 = 0.6.
    EXPECT_NEAR(cone.Gains().channel[0], 0.6f, 1e-5);
    cone.source.direction[2] = 1;  // facing the listener
    EXPECT_NEAR(cone.Gains().channel[0], 1.0f, 1e-5);

    Placed approaching;
    approaching.At(0, 0, -100);
    approaching.source.velocity[2] = 34.33f;  // a tenth of the speed of sound, towards the listener
    // Speed of sound over speed of sound less the approach speed: 343.3 / 308.97 is about 1.111, a
    // higher pitch.
    EXPECT_NEAR(approaching.Gains().frequencyFactor, 343.3f / (343.3f - 34.33f), 1e-4);
    approaching.source.dopplerFactor = 0;
    // A Doppler factor of 0 takes the velocity out altogether, hence the exact comparison.
    EXPECT_EQ(approaching.Gains().frequencyFactor, 1.0f);
}

// Numbers that are not finite, or sums that overflow, give silence (a broken
// velocity alone: the gains of the place) at the plain rate: the source
// keeps moving on and ends, and no NaN or infinity reaches the mix.
TEST(Panning, BrokenNumbersGiveSilenceAtThePlainRate) {
    struct Case {
        const char* name;
        float position[3];
        float velocity[3];
        float gain;
        float listenerX;
        float heard;  // both channels
    };
    // In the overflow row both places are valid floats, but 3e38 - (-3e38) is 6e38, past the float
    // maximum of about 3.4e38, so the infinity appears only in the subtraction. Checking the
    // inputs alone would miss it.
    const Case kCases[] = {
        {"NaN position", {NAN, 0, -5}, {0, 0, 0}, 1.0f, 0, 0.0f},
        {"infinite position", {INFINITY, -INFINITY, 0}, {0, 0, 0}, 1.0f, 0, 0.0f},
        {"NaN velocity", {0, 0, -5}, {NAN, 0, 0}, 1.0f, 0, kAhead},
        {"finite places whose difference overflows", {3e38f, 0, 0}, {0, 0, 0}, 1.0f, -3e38f, 0.0f},
        {"infinite gain", {0, 0, -5}, {0, 0, 0}, INFINITY, 0, 0.0f},
    };
    for (const Case& c : kCases) {
        Placed placed;
        placed.At(c.position[0], c.position[1], c.position[2]);
        std::copy(std::begin(c.velocity), std::end(c.velocity), placed.source.velocity);
        placed.source.gain = c.gain;
        placed.engine.Context().listenerPosition[0] = c.listenerX;
        ZZALSourceGains gains = placed.Gains();
        EXPECT_EQ(gains.frequencyFactor, 1.0f) << c.name;
        // A NaN gain fails here as well, because no comparison with NaN holds.
        EXPECT_NEAR(gains.channel[0], c.heard, 1e-6) << c.name;
        EXPECT_NEAR(gains.channel[1], c.heard, 1e-6) << c.name;
    }
}

}  // namespace
