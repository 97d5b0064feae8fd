// Emission and the per-frame step: lives, fractional and negative numbers,
// relative density, region shapes, delays and intervals (against the counts
// particle_counts.py works out on its own), spawning at death and every
// step, gravity, and the fixed order of the random draws that makes a seeded
// run replay. Where a draw decides, the test takes the same draws from the
// shared generator itself after seeding it alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/RuntimeError.h"
#include "ParticleTestWorld.h"
#include "tests/support/CaptureConsole.h"

namespace {

using ParticleSimulation = ParticleWorld;

// A plain type: fixed life, no ranges, so that an emission draws only the
// region, the size and the wiggle phase.
int32_t PlainType(int32_t life) {
    // The smallest and largest life are equal, so the life itself is not left to chance and each
    // test can name the exact step of death.
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, life, life);
    return t;
}

TEST_F(ParticleSimulation, ALifeOfAHundredEndsInTheHundredthStep) {
    const int32_t system = System();
    ParticleSystem_CreateParticles(system, PlainType(100), 1, 5, 5);
    // Splitting the run into 99 steps and 1 pins the boundary from both sides: a death one step
    // early fails the first count, one step late the second.
    Steps(system, 99);
    EXPECT_EQ(1, ParticleSystem_ParticleCount(system));
    Steps(system, 1);
    EXPECT_EQ(0, ParticleSystem_ParticleCount(system));
    // Lives of 0 and 1 end at the first step.
    for (int32_t life : {0, 1}) {
        ParticleSystem_CreateParticles(system, PlainType(life), 3, 5, 5);
        // A life of 0 still makes its particles. They are counted here and go only when the next
        // step runs.
        EXPECT_EQ(3, ParticleSystem_ParticleCount(system));
        Steps(system, 1);
        EXPECT_EQ(0, ParticleSystem_ParticleCount(system)) << life;
    }
}

// What one emission gives for a number, with the draw that decides taken
// from a generator seeded as the emission's.
TEST_F(ParticleSimulation, FractionalAndNegativeNumbersFollowTheirDraw) {
    const int32_t type = PlainType(50);
    // The row is the rule (0 for the fraction, 1 for the negative number) and the column is the
    // outcome of the draw, a bool used as an index.
    int outcomes[2][2] = {};
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // A fresh system for each seed starts the live count at 0.
        const int32_t system = System();
        const int32_t e = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, e, 0, 10, 0, 10, EMITTER_RECTANGLE, EMITTER_LINEAR);
        Random_SetSeed(seed);
        // For 2.25, two particles are certain and a third comes when the first draw is at most
        // 0.25. This holds only while the emission takes that draw before those for region, size
        // and wiggle.
        const bool extra = Random_Real(1) <= 0.25;
        // Seeding again rewinds the generator, so the burst meets the very draw that was just
        // looked at.
        Random_SetSeed(seed);
        ParticleEmitter_Burst(system, e, type, 2.25f);
        EXPECT_EQ(extra ? 3 : 2, Live(system, e)) << seed;
        ++outcomes[0][extra];
        Random_SetSeed(seed);
        // A negative number is a chance of one in that many: -4 gives one particle when
        // Random_Int(4) returns 0, otherwise none.
        const bool one = Random_Int(4) == 0;
        Random_SetSeed(seed);
        ParticleEmitter_Burst(system, e, type, -4);
        // No step has run since the first burst, so its particles are still there and the two
        // results add up: no extra but a hit gives 2 + 1 = 3.
        EXPECT_EQ((extra ? 3 : 2) + (one ? 1 : 0), Live(system, e)) << seed;
        ++outcomes[1][one];
        ParticleSystem_Destroy(system);
    }
    // Both outcomes of each rule were met.
    for (auto& o : outcomes) EXPECT_TRUE(o[0] > 0 && o[1] > 0);
}

TEST_F(ParticleSimulation, RelativeNumbersAndOddNumbersGiveSoundCounts) {
    const int32_t type = PlainType(50);
    const struct {
        float number;
        bool relative;
        // -1 marks a row whose count hangs on a draw; the check below then accepts either 2 or 3.
        int32_t count;
    } cases[] = {
        {10, true, 3},  // 100 x 100 x 10 x 0.00003 is exactly 3
        {2.9f, false, -1},  // 2 or 3: only bounded here
        {-0.5f, false, 1},  // a chance above 1: one particle, no draw
        {NAN, false, 0},
        {INFINITY, false, 0},
        {-INFINITY, false, 0},
        {0, false, 0},
        {1e12f, false, 1 << 19},  // cut at what one emitter holds
    };
    for (const auto& c : cases) {
        const int32_t system = System();
        const int32_t e = ParticleEmitter_Create(system);
        // These bounds are the 100 x 100 of the first row's sum, so another region size would
        // change its expected 3.
        ParticleEmitter_SetRegion(system, e, 0, 100, 0, 100, EMITTER_RECTANGLE, EMITTER_LINEAR);
        ParticleEmitter_SetRelative(system, e, c.relative);
        ParticleEmitter_Burst(system, e, type, c.number);
        if (c.count >= 0) EXPECT_EQ(c.count, Live(system, e)) << c.number;
        else EXPECT_TRUE(Live(system, e) == 2 || Live(system, e) == 3);
        ParticleSystem_Destroy(system);
    }
}

TEST_F(ParticleSimulation, RegionShapesHoldTheirParticles) {
    const int32_t type = PlainType(50);
    const struct {
        int32_t shape, distribution;
    } cases[] = {
        {EMITTER_LINE, EMITTER_LINEAR},      {EMITTER_LINE, EMITTER_GAUSSIAN},
        {EMITTER_LINE, EMITTER_INVERSE_GAUSSIAN}, {EMITTER_DIAMOND, EMITTER_LINEAR},
        {EMITTER_DIAMOND, EMITTER_INVERSE_GAUSSIAN}, {EMITTER_ELLIPSE, EMITTER_LINEAR},
        {EMITTER_ELLIPSE, EMITTER_GAUSSIAN},  {EMITTER_RECTANGLE, EMITTER_INVERSE_GAUSSIAN},
    };
    for (const auto& c : cases) {
        const int32_t system = System();
        const int32_t e = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, e, 0, 100, 0, 50, c.shape, c.distribution);
        ParticleEmitter_Burst(system, e, type, 500);
        // The loop below reads records 0 to 499, so a short count has to stop the test here.
        ASSERT_EQ(500, Live(system, e));
        for (int32_t i = 0; i < 500; ++i) {
            const CParticle& p = Emitter(system, e)->particles[i];
            // Positions become shares of the width and height, which lets one formula per shape
            // serve a region that is not square.
            const float u = p.x / 100, v = p.y / 50;
            SCOPED_TRACE(std::to_string(c.shape) + "/" + std::to_string(c.distribution));
            ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << p.x << "," << p.y;
            if (c.shape == EMITTER_LINE) {
                // The line runs from corner (0, 0) to corner (100, 50), so y is half of x: a
                // particle at x = 40 must be at y = 20.
                ASSERT_NEAR(p.y, p.x / 2, 1e-3);
            } else if (c.shape == EMITTER_DIAMOND) {
                // The diamond's corners are the middles of the region's sides. The point (50, 0)
                // gives 0 + 0.5, just on the edge, while the corner (0, 0) gives 1 and is outside.
                // The small allowance covers float rounding.
                ASSERT_LE(std::fabs(u - 0.5f) + std::fabs(v - 0.5f), 0.5f + 1e-5f);
            } else if (c.shape == EMITTER_ELLIPSE) {
                // The ellipse touches the sides, so in shares it is a circle of radius 0.5 and the
                // squared distance may reach 0.25. A corner would give 0.5.
                ASSERT_LE((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f), 0.25f + 1e-5f);
            }
        }
        ParticleSystem_Destroy(system);
    }
}

// Rows printed by particle_counts.py: life, number, delay, interval, burst
// mode, the live count after each step and the steps that emitted.
struct StreamCase {
    const char* name;
    int32_t life, number, delay, interval;
    bool burst;
    std::vector<int32_t> counts;
    // Steps are numbered from 1, as in the loop that fills the list to compare.
    std::vector<int32_t> emittedAt;
};

TEST_F(ParticleSimulation, StreamsDelaysIntervalsAndBurstsCountAsTheModelDoes) {
    // Take "interval 3 of 2" as an example: the pair born in step 3 has a life of 4, so it is
    // still there when step 6 adds the next pair (4 live) and gone in step 7 (2 live). The burst
    // after a delay fires once, in step 6, and its three particles vanish in step 16. A burst with
    // no delay never fires by itself.
    const StreamCase cases[] = {
        {"every step", 5, 1, 0, 0, false, {1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"delay 30 interval 10", 100, 1, 30, 10, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4}, {30, 40, 50, 60}},
        {"interval 3 of 2", 4, 2, 0, 3, false, {0, 0, 2, 2, 2, 4, 2, 2, 4, 2, 2, 4, 2, 2}, {3, 6, 9, 12}},
        {"delay then burst", 10, 3, 6, 0, true, {0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0}, {6}},
        {"burst no delay", 10, 3, 0, 0, true, {0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"short life 1", 1, 2, 0, 0, false, {2, 2, 2, 2, 2, 2}, {1, 2, 3, 4, 5, 6}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t system = System();
        const int32_t e = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, e, 0, 10, 0, 10, EMITTER_RECTANGLE, EMITTER_LINEAR);
        ParticleEmitter_Stream(system, e, PlainType(c.life), static_cast<float>(c.number));
        // Both ends of the range are the same, here and for the interval, so the timing does not
        // depend on the seed.
        ParticleEmitter_SetDelay(system, e, PARTICLE_UNIT_FRAMES, static_cast<float>(c.delay), static_cast<float>(c.delay));
        ParticleEmitter_SetInterval(system, e, PARTICLE_UNIT_FRAMES, static_cast<float>(c.interval),
                                    static_cast<float>(c.interval));
        // The mode is written straight into the emitter after the stream call, so type, number and
        // timing are set up as in the other rows and only the mode differs.
        if (c.burst) Emitter(system, e)->mode = EMITTER_MODE_BURST;
        std::vector<int32_t> counts, emitted;
        for (size_t step = 1; step <= c.counts.size(); ++step) {
            int32_t born = 0;
            ParticleSystem_Update(system);
            // A particle the emitter has just made still has age 0 after the update, while older
            // ones have been aged at least once. This is what tells a birth from a survivor when
            // the total stays the same, as with a life of 1.
            for (int32_t i = 0; i < Live(system, e); ++i) born += Emitter(system, e)->particles[i].age == 0;
            if (born > 0) emitted.push_back(static_cast<int32_t>(step));
            counts.push_back(Live(system, e));
        }
        EXPECT_EQ(c.counts, counts);
        EXPECT_EQ(c.emittedAt, emitted);
        ParticleSystem_Destroy(system);
    }
}

TEST_F(ParticleSimulation, ATimingRangeBelowOneFrameDrawsNothing) {
    const int32_t system = System();
    const int32_t e = ParticleEmitter_Create(system);
    const uint32_t seed = 99;
    // Seeding comes after the emitter is made, so only the two setters stand between the seed and
    // the draw below.
    Random_SetSeed(seed);
    ParticleEmitter_SetDelay(system, e, PARTICLE_UNIT_FRAMES, 2, 2.5f);
    ParticleEmitter_SetInterval(system, e, PARTICLE_UNIT_FRAMES, 0.25f, 0.75f);
    // The ranges are 0.5 frames wide, and the low end is taken as it is, fraction included.
    EXPECT_EQ(2.0, Emitter(system, e)->delay);
    EXPECT_EQ(0.25, Emitter(system, e)->interval);
    // No draw was taken: the generator goes on as freshly seeded.
    const double next = Random_Real(1);
    Random_SetSeed(seed);
    // This is the first number of the seed. It equals the earlier one only if neither setter moved
    // the generator on.
    EXPECT_EQ(Random_Real(1), next);
}

TEST_F(ParticleSimulation, DeathSpawnsAreAgedInTheirStepAndStepSpawnsOfTheSameTypeAreRefused) {
    const int32_t system = System();
    const int32_t child = PlainType(10);
    const int32_t parent = PlainType(2);
    ParticleType_SetDeath(parent, 3, child);
    ParticleSystem_CreateParticles(system, parent, 1, 0, 0);
    // The parent has a life of 2, so it dies in the second step and leaves three children in its
    // place.
    Steps(system, 2);
    ASSERT_EQ(3, ParticleSystem_ParticleCount(system));
    const CParticleEmitter* e = Emitter(system, 0);
    for (int32_t i = 0; i < e->liveCount; ++i) {
        EXPECT_EQ(child, e->particles[i].type);
        // An emitted particle would still have age 0 here. A child born of a death therefore has
        // one step less to live after the step that made it.
        EXPECT_EQ(1, e->particles[i].age) << "aged once in the step that made it";
    }
    // Spawning every step: another type is fine, the same type is reported.
    const int32_t spawner = PlainType(100);
    ParticleType_SetStep(spawner, 2, child);
    // The three children of the first part are dropped, so the 3 counted below is one spawner and
    // its two new children.
    ParticleSystem_ClearParticles(system);
    ParticleSystem_CreateParticles(system, spawner, 1, 0, 0);
    Steps(system, 1);
    EXPECT_EQ(3, ParticleSystem_ParticleCount(system));
    // The live spawner is not made again: the rule is looked up through its type when the step
    // runs, so the change reaches it at once.
    ParticleType_SetStep(spawner, 2, spawner);
    FatalAbort = false;
    std::string text;
    // The capture is declared after the string it fills, so it is destroyed first and the string
    // outlives it.
    RunnerConsoleCapture capture(&text);
    Steps(system, 1);
    EXPECT_NE(std::string::npos, text.find("Error: a particle cannot spawn another of the same type")) << text;
    EXPECT_EQ(3, ParticleSystem_ParticleCount(system)) << "nothing spawned";
    // The flag is shared by the whole process and would otherwise carry over into later tests.
    FatalAbort = false;
}

TEST_F(ParticleSimulation, TypesThatSpawnEachOtherAtDeathAreBoundedPerStep) {
    const int32_t system = System();
    const int32_t a = PlainType(1), b = PlainType(1);
    ParticleType_SetDeath(a, 2, b);
    ParticleType_SetDeath(b, 2, a);
    // Each death makes two particles that die in the same step, so the chain doubles (1, 2, 4, 8)
    // and has no natural end. That the step returns at all is part of what is tested.
    ParticleSystem_CreateParticles(system, a, 1, 0, 0);
    Steps(system, 3);
    EXPECT_EQ(0, ParticleSystem_ParticleCount(system)) << "each spawn died in the step it was made";
    // A life of 2 keeps its spawns; each step the chain is cut at the bound.
    const int32_t c = PlainType(2);
    // The first particle dies in step 2 and leaves 1000, which are aged to 1 at once and die in
    // step 3. Unbounded, that step would make a million and the next a thousand million.
    ParticleType_SetDeath(c, 1000, c);
    ParticleSystem_CreateParticles(system, c, 1, 0, 0);
    Steps(system, 4);
    // Only a ceiling is checked; the exact number left after the cut is not fixed here.
    EXPECT_LE(ParticleSystem_ParticleCount(system), 200000);
}

TEST_F(ParticleSimulation, GravityTurnsAStillParticleDownAndSpeedsItUp) {
    const int32_t system = System();
    const int32_t t = PlainType(50);
    // Gravity adds 0.5 to the speed each step. Direction 270 points down the screen, where y
    // grows.
    ParticleType_SetGravity(t, 0.5f, 270);
    ParticleSystem_CreateParticles(system, t, 1, 0, 0);
    for (int step = 1; step <= 4; ++step) {
        Steps(system, 1);
        const CParticle& p = Emitter(system, 0)->particles[0];
        EXPECT_NEAR(0.5f * step, p.speed, 1e-5);
        EXPECT_NEAR(270.0f, p.direction, 1e-3);
    }
    // The speed grows before the particle moves, so the first step already covers 0.5 and the four
    // add up to 5. Moving first would give 0 + 0.5 + 1 + 1.5 = 3.
    EXPECT_NEAR(0.5 + 1 + 1.5 + 2, Emitter(system, 0)->particles[0].y, 1e-4) << "down the screen";
}

TEST_F(ParticleSimulation, ColourAndAlphaFollowTheLife) {
    const int32_t system = System();
    const int32_t t = PlainType(10);
    // Red is the lowest byte of a colour, so 0x0000FF is full red.
    ParticleType_SetColour2(t, 0x000000, 0x0000FF);
    ParticleType_SetAlpha3(t, 1, 0.5f, 0);
    ParticleSystem_CreateParticles(system, t, 1, 0, 0);
    Steps(system, 5);
    const CParticle& p = Emitter(system, 0)->particles[0];
    EXPECT_EQ(0x80, p.colour) << "half way from black to red";  // round(255 x 0.5)
    EXPECT_FLOAT_EQ(0.5f, p.alpha);
    // At 8 of 10 steps the particle is 0.6 of the way through the second half, where alpha falls
    // from 0.5 to 0: 0.5 - 0.5 x 0.6 = 0.2.
    Steps(system, 3);
    EXPECT_FLOAT_EQ(0.2f, Emitter(system, 0)->particles[0].alpha);
}

// The records of every particle, byte for byte, after a seeded run of a
// system that draws everything a particle can draw.
std::vector<uint8_t> SeededRun(ParticleWorld& test, uint32_t seed) {
    // Both runs must start from empty tables: a particle's record holds the number of its type, so
    // another slot would change the bytes.
    ParticleType_FreeAll();
    Random_SetSeed(seed);
    const int32_t system = ParticleSystem_Create(-1, true);
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, 5, 30);
    ParticleType_SetSpeed(t, 1, 3, -0.01f, 0.5f);
    ParticleType_SetDirection(t, 0, 360, 1, 10);
    ParticleType_SetOrientation(t, 0, 90, 2, 3, true);
    ParticleType_SetSize(t, 0.5f, 1.5f, 0.01f, 0.1f);
    ParticleType_SetColourHSV(t, 0, 255, 100, 200, 150, 255);
    const int32_t e = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, e, 10, 90, 20, 60, EMITTER_ELLIPSE, EMITTER_GAUSSIAN);
    ParticleEmitter_Stream(system, e, t, -2);
    ParticleEmitter_SetInterval(system, e, PARTICLE_UNIT_FRAMES, 0, 3);
    const int32_t e2 = ParticleEmitter_Create(system);
    ParticleEmitter_SetRegion(system, e2, 0, 50, 0, 50, EMITTER_DIAMOND, EMITTER_INVERSE_GAUSSIAN);
    ParticleEmitter_Stream(system, e2, t, 3.5f);
    // Sixty steps are twice the longest life, so deaths and the reuse of records are part of what
    // is compared.
    for (int i = 0; i < 60; ++i) ParticleSystem_Update(system);
    std::vector<uint8_t> bytes;
    for (int32_t k : {e, e2}) {
        const CParticleEmitter* emitter = ParticleEmitter_Get(system, k);
        const auto* begin = reinterpret_cast<const uint8_t*>(emitter->particles);
        // Only the live records are copied, and they are copied because the next run frees the
        // tables they sit in.
        bytes.insert(bytes.end(), begin, begin + sizeof(CParticle) * static_cast<size_t>(emitter->liveCount));
    }
    (void)test;
    return bytes;
}

TEST_F(ParticleSimulation, ASeededRunReplaysExactly) {
    const std::vector<uint8_t> first = SeededRun(*this, 777);
    const std::vector<uint8_t> second = SeededRun(*this, 777);
    const std::vector<uint8_t> other = SeededRun(*this, 778);
    // Two empty runs would also be equal, so this check gives the next one its meaning. The run
    // with another seed shows that the bytes do depend on the draws.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

}  // namespace
