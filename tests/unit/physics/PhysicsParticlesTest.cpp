// The physics particles through their built-ins: motion under gravity and
// the pair pressure against the independent model in particle_model.py,
// zombies and compaction, the maximum count, collisions with bodies, and
// the messages without a world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Physics/PhysicsParticles.h"
#include "tests/unit/physics/PhysicsTestWorld.h"

namespace {

// Tests work in room pixels while the particle system stores metres, and At converts between them.
// Particles are named by their index in the system's arrays, which holds only until a step removes
// zombies and moves later particles down.
class PhysicsParticles : public PhysicsTestWorld {
protected:
    // The error is cleared first, so LastErrorMessage afterwards belongs to this call alone. A
    // built-in without a result gives NAN, which equals nothing, so it can't pass for a 0 or a -1
    // in an EXPECT_EQ.
    double Call(const char* name, std::vector<RValue> args = {}) {
        ClearShownError();
        RValue result = CallBuiltinNamed(name, std::move(args));
        return RValue_IsUndefined(&result) ? NAN : result.real;
    }
    // Gives the new particle's index, or -1 when none was made. Flags of 0 make plain water, and
    // velocities are in pixels per second.
    double Create(double x, double y, double xv = 0, double yv = 0, uint32_t flags = 0, double category = 0) {
        return Call("physics_particle_create",
                    {Real(flags), Real(x), Real(y), Real(xv), Real(yv), Real(0xFF8040), Real(0.5), Real(category)});
    }
    // A particle's position in pixels.
    b2Vec2 At(int32_t index) const {
        // The scale is metres per pixel, so dividing by it gives pixels. The index isn't checked
        // here; callers keep it below the count.
        const b2Vec2 p = world->particles->Positions()[index];
        return b2Vec2(p.x / world->scale, p.y / world->scale);
    }
};

TEST_F(PhysicsParticles, MotionFollowsTheIndependentModel) {
    // Two overlapping particles push apart, one flies on its own, and a pair
    // one above the other pushes apart against gravity.
    struct Start {
        double x, y, xv, yv;
    };
    const Start starts[] = {{0, 0, 0, 0}, {6, 0, 0, 0}, {100, 0, 30, -20}, {200, 0, 0, 0}, {200, 3, 0, 0}};
    // The returned index must equal i, because the expected table is read by the same index.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Create(starts[i].x, starts[i].y, starts[i].xv, starts[i].yv), i);
    // From particle_model.py, after 1 and after 30 frames.
    struct Expected {
        int frames;
        float x[5], y[5];
    };
    // The lone particle shows the arithmetic: 30 px/s moves it 0.5 px in a frame of 1/60 s, and
    // gravity adds 100 / 3600 = 0.02778 px to y, so -0.33333 becomes -0.30556. Velocity is updated
    // before position, so 30 frames of gravity add 0.02778 * (30 * 31 / 2) = 12.91667 px, the y of
    // the first two particles in the second row.
    const Expected table[] = {
        {1, {-0.1f, 6.1f, 100.5f, 200.0f, 200.0f}, {0.02778f, 0.02778f, -0.30556f, -0.14722f, 3.20278f}},
        {30, {-12.57126f, 18.57126f, 115.0f, 200.0f, 200.0f}, {12.91667f, 12.91667f, 2.91667f, -9.08304f, 37.91637f}},
    };
    int done = 0;
    for (const Expected& row : table) {
        // The table's frames are totals from the start, so the second row runs only the 29 frames
        // that are still to go.
        Frames(row.frames - done);
        done = row.frames;
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(At(i).x, row.x[i], 2e-3) << "particle " << i << " after " << row.frames << " frames";
            EXPECT_NEAR(At(i).y, row.y[i], 2e-3) << "particle " << i << " after " << row.frames << " frames";
        }
    }
    EXPECT_EQ(Call("physics_particle_count"), 5);
}

TEST_F(PhysicsParticles, PairTermsOfTheFlagsFollowTheModel) {
    // Pairs 6 px apart (8 px for tensile) with the first's flags and the
    // second's, vertical velocities +-20 px/s where given; a row of three
    // particles 7.5 px apart filled as a group of spring or elastic
    // particles, then the radius raised to 6 px so that their rest
    // distances part (0.75 d = 9 px for springs, 7.5 px in the shape).
    struct Row {
        const char* name;
        uint32_t flags[2];
        double distance, vy;
        bool group;
        double strength;
        // From particle_model.py (flag_cases), after 1 and after 20 frames.
        float x[2][3], y[2][3];
    };
    // The water pair is the baseline: 6 px apart, each is pushed 0.1 px in the first frame. Beside
    // a wall the other particle moves 0.2 px, since the wall takes no share and stays at 6.0. The
    // viscous pair loses vertical speed to its partner: 0.29444 px instead of 0.36111. Pairs leave
    // the third column at zero, and it is not read for them.
    const Row rows[] = {
        {"water pair", {0, 0}, 6, 20, false, 0,
         {{-0.1f, 6.1f}, {-7.15478f, 13.15478f}}, {{0.36111f, -0.30556f}, {13.62783f, -1.96116f}}},
        {"viscous and water", {kParticleViscous, 0}, 6, 20, false, 0,
         {{-0.1f, 6.1f}, {-5.80232f, 11.80232f}}, {{0.29444f, -0.23889f}, {9.43915f, 2.22752f}}},
        {"powder and water", {kParticlePowder, 0}, 6, 0, false, 0,
         {{-0.3f, 6.3f}, {-15.00304f, 21.00304f}}, {{0.02778f, 0.02778f}, {5.83333f, 5.83333f}}},
        {"two tensile", {kParticleTensile, kParticleTensile}, 8, 0, false, 0,
         {{0.014f, 7.986f}, {0.71013f, 7.28987f}}, {{0.02778f, 0.02778f}, {5.83333f, 5.83333f}}},
        {"tensile and water", {kParticleTensile, 0}, 8, 0, false, 0,
         {{-0.05f, 8.05f}, {-4.03546f, 12.03546f}}, {{0.02778f, 0.02778f}, {5.83333f, 5.83333f}}},
        {"viscous beside a wall", {kParticleViscous, kParticleWall}, 6, 20, false, 0,
         {{-0.2f, 6.0f}, {-11.91258f, 6.0f}}, {{0.28889f, 0.0f}, {8.42344f, 0.0f}}},
        {"springs at a larger radius", {kParticleSpring, 0}, 0, 0, true, 1,
         {{92.2f, 100.0f, 107.8f}, {90.08334f, 100.0f, 109.91666f}},
         {{50.02778f, 50.02778f, 50.02778f}, {55.83333f, 55.83333f, 55.83333f}}},
        {"elastic at a larger radius", {kParticleElastic, 0}, 0, 0, true, 0.5,
         {{92.3875f, 100.0f, 107.6125f}, {91.85073f, 100.0f, 108.14927f}},
         {{50.02778f, 50.02778f, 50.02778f}, {55.83333f, 55.83333f, 55.83333f}}},
    };
    for (const Row& row : rows) {
        // Only the first count columns of a row are compared: two for a pair, three for a group.
        int32_t count = 2;
        if (row.group) {
            CallBuiltinNamed("physics_particle_group_begin",
                             {Real(row.flags[0]), Real(0), Real(100), Real(50), Real(0), Real(0), Real(0), Real(0),
                              Real(0xFFFFFF), Real(1), Real(row.strength), Real(0)});
            // At radius 5 the fill places particles 7.5 px apart. Half sizes of 8 and 1 px leave
            // room for local x of -7.5, 0 and 7.5 and for y 0 only, which makes the single row
            // checked below.
            Call("physics_particle_group_box", {Real(8), Real(1)});
            // The id is 0 for each group row because the row before deleted its group and so freed
            // the slot.
            ASSERT_EQ(Call("physics_particle_group_end"), 0) << row.name;
            count = 3;
            ASSERT_EQ(Call("physics_particle_count"), 3) << row.name;
            for (int32_t i = 0; i < 3; ++i) ASSERT_NEAR(At(i).x, 92.5 + 7.5 * i, 1e-4) << row.name << " filled " << i;
            // The radius may change only after the fill. Set earlier, it would also widen the
            // spacing, to 9 px, and the springs would start at rest.
            Call("physics_particle_set_radius", {Real(6)});
        } else {
            Create(0, 0, 0, row.vy, row.flags[0]);
            // The second particle gets the opposite vertical velocity, so the pair has relative
            // motion for the viscous term to act on and no common drift besides gravity.
            Create(row.distance, 0, 0, -row.vy, row.flags[1]);
        }
        const int frames[2] = {1, 20};
        int done = 0;
        for (int k = 0; k < 2; ++k) {
            Frames(frames[k] - done);
            done = frames[k];
            for (int32_t i = 0; i < count; ++i) {
                EXPECT_NEAR(At(i).x, row.x[k][i], 2e-3) << row.name << " particle " << i << " after " << done;
                EXPECT_NEAR(At(i).y, row.y[k][i], 2e-3) << row.name << " particle " << i << " after " << done;
            }
        }
        // The box is centred on (0, 0) with half sizes of 1000 px, so it also takes the particles
        // that were pushed to negative x.
        Call("physics_particle_delete_region_box", {Real(0), Real(0), Real(1000), Real(1000)});
        // Deleting the particles alone would leave the group's slot in use until the next step;
        // this frees id 0 for the next group row.
        if (row.group) Call("physics_particle_group_delete", {Real(0)});
        // The next row's distances and fill assume the default radius of 5 px.
        Call("physics_particle_set_radius", {Real(5)});
        // Deleted particles stay in the arrays until a step. Without this frame the next row's
        // particles would not start at index 0.
        Frames(1);
        ASSERT_EQ(Call("physics_particle_count"), 0) << row.name;
    }
}

TEST_F(PhysicsParticles, ColoursMixBetweenMixingParticlesOnly) {
    // From particle_model.py: two mixing particles 7 px apart (w = 0.3) and a
    // water particle beside them, after one frame.
    const ParticleColour start[3] = {{201, 0, 30, 255}, {0, 101, 30, 150}, {10, 20, 30, 40}};
    // The values fit a transfer of half of w times the difference, with the fraction dropped: red
    // 0.5 * 0.3 * 201 = 30.15 moves 30, green 15.15 moves 15 and alpha 15.75 moves 15. What one
    // particle loses the other gains, and the equal blues stay as they are.
    const ParticleColour after[3] = {{171, 15, 30, 240}, {30, 86, 30, 165}, {10, 20, 30, 40}};
    // The third particle is about 5.8 and 6.4 px from the others, inside the 10 px reach of both,
    // so its unchanged colour is due to its flags and not to distance.
    const double at[3][2] = {{0, 0}, {7, 0}, {3, 5}};
    for (int32_t i = 0; i < 3; ++i) {
        const ParticleColour& c = start[i];
        // The script colour has red in the low byte, then green, then blue; alpha travels
        // separately as a fraction.
        const double colour = c.r | c.g << 8 | c.b << 16;
        // The 1e-4 is about 0.026 of one alpha step. It keeps a value such as 150 / 255 from
        // landing just below 150 on the way back and being cut to 149.
        Call("physics_particle_create", {Real(i < 2 ? uint32_t{kParticleColourMixing} : 0u), Real(at[i][0]), Real(at[i][1]),
                                         Real(0), Real(0), Real(colour), Real(c.a / 255.0 + 1e-4), Real(0)});
        // The starting alpha is checked before the step, so a conversion error isn't mistaken for
        // wrong mixing.
        ASSERT_EQ(world->particles->Colours()[i].a, c.a) << i;
    }
    Frames(1);
    for (int32_t i = 0; i < 3; ++i) {
        const ParticleColour c = world->particles->Colours()[i];
        EXPECT_EQ(c.r, after[i].r) << "particle " << i;
        EXPECT_EQ(c.g, after[i].g) << "particle " << i;
        EXPECT_EQ(c.b, after[i].b) << "particle " << i;
        EXPECT_EQ(c.a, after[i].a) << "particle " << i;
    }
}

TEST_F(PhysicsParticles, ZombiesCountUntilTheNextStepThenTheIndicesShift) {
    for (int32_t i = 0; i < 4; ++i) Create(100 * i, 0);
    // Particle 1 goes through the delete built-in and particle 2 through the zombie flag; both
    // ways end in the same removal at the next step.
    Call("physics_particle_delete", {Real(1)});
    Call("physics_particle_set_flags", {Real(2), Real(kParticleZombie)});
    // The indices are below the range, one past the last of four, and too big for 32 bits. The
    // counts of 4 and then 2 below show that none of them hit a particle.
    for (double bad : {-1.0, 4.0, 1e12}) Call("physics_particle_delete", {Real(bad)});
    EXPECT_EQ(Call("physics_particle_count"), 4);
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 2);
    EXPECT_NEAR(At(0).x, 0, 1e-4);
    EXPECT_NEAR(At(1).x, 300, 1e-4) << "the last particle moved down to index 1";
    // Every particle of a category, or every particle with category 0.
    Create(0, 50, 0, 0, 0, 7);
    // Two particles are left, so the new one has index 2. The call must reach it by its category
    // and leave particle 0, of category 0, alone.
    Call("physics_particle_set_category_flags", {Real(7), Real(kParticleWall)});
    EXPECT_EQ(world->particles->Flags()[2], kParticleWall);
    EXPECT_EQ(world->particles->Flags()[0], 0u);
    // Category 0 as an argument matches everything, so the particle of category 7 goes as well and
    // the count drops to 0 and not to 1.
    Call("physics_particle_set_category_flags", {Real(0), Real(kParticleZombie)});
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 0);
}

TEST_F(PhysicsParticles, TuningAndTheMaximumCount) {
    struct Row {
        const char* name;
        double initial;
    };
    // A maximum count of 0 means no limit, as the creation after it is set back to 0 shows.
    const Row rows[] = {{"physics_particle_get_max_count", 0}, {"physics_particle_get_radius", 5},
                        {"physics_particle_get_density", 1}, {"physics_particle_get_damping", 1},
                        {"physics_particle_get_gravity_scale", 1}};
    for (const Row& row : rows) EXPECT_NEAR(Call(row.name), row.initial, 1e-5) << row.name;
    Call("physics_particle_set_radius", {Real(2)});
    EXPECT_NEAR(Call("physics_particle_get_radius"), 2, 1e-5);
    for (double bad : {0.0, -3.0, double(NAN)}) Call("physics_particle_set_radius", {Real(bad)});
    EXPECT_NEAR(Call("physics_particle_get_radius"), 2, 1e-5) << "a radius of no size is refused";
    // From here on the radius is 2 px and at most two particles may exist: indices 0 and 1 are
    // given out and the third creation fails.
    Call("physics_particle_set_max_count", {Real(2)});
    EXPECT_EQ(Create(0, 0), 0);
    EXPECT_EQ(Create(10, 0), 1);
    EXPECT_EQ(Create(20, 0), -1) << "full";
    EXPECT_EQ(Create(NAN, 0), -1) << "nowhere";
    Call("physics_particle_set_gravity_scale", {Real(0)});
    // The limit is lifted without touching the two particles already there, so the next index is
    // 2.
    Call("physics_particle_set_max_count", {Real(0)});
    EXPECT_EQ(Create(500, 500), 2);
    Frames(10);
    // With normal gravity ten frames would move it 0.02778 * 55 = 1.53 px, far outside the
    // tolerance.
    EXPECT_NEAR(At(2).y, 500, 1e-4) << "no gravity at scale 0";
}

TEST_F(PhysicsParticles, WaterInAClosedBoxStaysInsideAndSettles) {
    // A box of four static walls, 200 x 200 pixels inside, from (0, 0).
    struct Wall {
        float x, y, hw, hh;
    };
    // Each wall is a centre with half sizes: the first covers y from -20 to 0 and x from -20 to
    // 220. The walls overlap at the corners, which leaves no gap for a particle to slip out.
    for (const Wall& w : {Wall{100, -10, 120, 10}, Wall{100, 210, 120, 10}, Wall{-10, 100, 10, 120},
                          Wall{210, 100, 10, 120}}) {
        CInstance* wall = Place("obj_ground", w.x, w.y);
        Bind(Box(w.hw, w.hh, 0), wall);
    }
    // The grid rows run from y 20 to 92, a mean of 56, so the last check asks for a mean above 96.
    float startMean = 0;
    for (int32_t row = 0; row < 10; ++row)
        for (int32_t column = 0; column < 10; ++column) {
            // The spacing of 8 px is below the particle diameter of 10 px, so the block starts
            // compressed and pushes outwards while it falls.
            Create(55 + column * 8, 20 + row * 8);
            startMean += 20 + row * 8;
        }
    startMean /= 100;
    Frames(600);
    // A lost particle would make At read past the live ones in the loop below, hence the ASSERT.
    ASSERT_EQ(Call("physics_particle_count"), 100);
    float mean = 0;
    for (int32_t i = 0; i < 100; ++i) {
        const b2Vec2 p = At(i);
        EXPECT_TRUE(p.x > 0 && p.x < 200 && p.y > 0 && p.y < 200) << i << " at " << p.x << "," << p.y;
        mean += p.y;
    }
    mean /= 100;
    EXPECT_GT(mean, startMean + 40) << "the water fell towards the floor";
}

TEST_F(PhysicsParticles, ABodyDroppedOnWaterIsHeldUp) {
    // A floor at y = 200 and a dense layer of water on it; a light box
    // dropped from above comes to rest on the water, not on the floor.
    CInstance* floor = Place("obj_ground", 100, 210);
    // The half height of 10 px around y 210 puts the floor's surface at y 200.
    Bind(Box(400, 10, 0), floor);
    // Four rows at y 196, 188, 180 and 172, each 40 particles wide from x -60 to 252, well past
    // both sides of the box that falls at x 100.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 40; ++column) Create(-60 + column * 8, 196 - row * 8);
    // The water settles first, so that the box meets a resting layer and not one still spreading
    // from its compressed start.
    Frames(60);
    CInstance* box = Place("obj_box", 100, 100);
    // A density of 0.05 against the particles' default of 1 makes the box light enough to be
    // carried.
    Bind(Box(20, 5, 0.05), box);
    Frames(240);
    // The body's position is its centre in metres; in pixels plus the half height of 5 it gives
    // the lower side. That side started at 105, so a value above 150 shows a real fall.
    const float bottom = BodyOf(box)->GetPosition().y / world->scale + 5;
    EXPECT_LT(bottom, 192) << "the box rests on the water, the floor is at 200";
    EXPECT_GT(bottom, 150) << "the box fell";
}

// group_begin(flags, group flags, x, y, angle, xv, yv, angular velocity,
// colour, alpha, strength, category).
void BeginGroup(double x, double y, double angle = 0, uint32_t groupFlags = 0, double category = 0,
                double xv = 0, double angularVelocity = 0) {
    // This only fills in the world's pending definition. The particles are made by
    // physics_particle_group_end, which needs a shape set in between. Angles are in degrees.
    CallBuiltinNamed("physics_particle_group_begin", {Real(0), Real(groupFlags), Real(x), Real(y), Real(angle),
                                                      Real(xv), Real(0), Real(angularVelocity), Real(0x0000FF),
                                                      Real(1), Real(1), Real(category)});
}

TEST_F(PhysicsParticles, GroupsFillTheirShapesAsTheReplicaDoes) {
    // From group_fill_model.py: shape, size, position, angle, particle
    // radius, then count, first and last particle in pixels.
    struct Row {
        bool box;
        double w, h, x, y, angle, radius;
        int count;
        float firstX, firstY, lastX, lastY;
    };
    // In the first row radius 5 gives a spacing of 7.5 px: five columns from -15 to 15 and three
    // rows from -7.5 to 7.5 make 15 particles, the first at (85, 42.5). The second row turns the
    // same grid. The radius of -25 in the last row counts as 25.
    const Row rows[] = {
        {true, 20, 10, 100, 50, 0, 5, 15, 85.0f, 42.5f, 115.0f, 57.5f},
        {true, 20, 10, 100, 50, 30, 5, 15, 83.2596f, 51.0048f, 116.7404f, 48.9952f},
        {true, 34, 7, -40, 10, 0, 2, 115, -73.0f, 4.0f, -7.0f, 16.0f},
        {false, 12, 0, 0, 0, 0, 5, 9, -7.5f, -7.5f, 7.5f, 7.5f},
        {false, -25, 0, 200, 100, 0, 3, 97, 191.0f, 77.5f, 209.0f, 122.5f},
    };
    int32_t id = 0;
    for (const Row& row : rows) {
        // The fill spacing follows the radius in force at group_end, so it is set before each
        // group.
        Call("physics_particle_set_radius", {Real(row.radius)});
        BeginGroup(row.x, row.y, row.angle);
        if (row.box)
            Call("physics_particle_group_box", {Real(row.w), Real(row.h)});
        else
            Call("physics_particle_group_circle", {Real(row.w)});
        // New particles are appended, so the group occupies the indices from here up to before +
        // count - 1. No frame runs in this test, which keeps earlier groups from moving or being
        // renumbered.
        const int32_t before = world->particles->Count();
        EXPECT_EQ(Call("physics_particle_group_end"), id) << "group " << id;
        EXPECT_EQ(Call("physics_particle_group_count", {Real(id)}), row.count) << "group " << id;
        EXPECT_NEAR(At(before).x, row.firstX, 1e-3) << "group " << id;
        EXPECT_NEAR(At(before).y, row.firstY, 1e-3) << "group " << id;
        EXPECT_NEAR(At(before + row.count - 1).x, row.lastX, 1e-3) << "group " << id;
        EXPECT_NEAR(At(before + row.count - 1).y, row.lastY, 1e-3) << "group " << id;
        ++id;
    }
}

TEST_F(PhysicsParticles, GroupIdsAnglesAndMeasures) {
    Call("physics_particle_set_gravity_scale", {Real(0)});
    BeginGroup(100, 50, 30, 0, 0, 0, -45);
    // The angle changes sign on its way into the definition, the angular velocity does not; the
    // getters further down give -30 and -45 accordingly.
    EXPECT_FLOAT_EQ(world->particleGroupDef.angle, -0.5235988f) << "30 degrees turn the other way in the world";
    EXPECT_FLOAT_EQ(world->particleGroupDef.angularVelocity, -45 * 3.1415927f / 180) << "the sign is kept";
    Call("physics_particle_group_box", {Real(0), Real(0)});
    const auto* box = static_cast<const b2PolygonShape*>(world->particleGroupShape);
    // SetAsBox stores the corner (+half width, +half height) as vertex 2. One pixel is 0.1 metres.
    EXPECT_FLOAT_EQ(box->m_vertices[2].x, 0.1f) << "a half size of 0 is 1 pixel";
    // The circle replaces the box as the pending shape, and its radius of -10 px is taken as 10,
    // which is 1 metre.
    Call("physics_particle_group_circle", {Real(-10)});
    EXPECT_FLOAT_EQ(world->particleGroupShape->m_radius, 1.0f);
    EXPECT_EQ(Call("physics_particle_group_end"), 0);
    // Ending a group consumes neither the definition nor the shape, so a second call makes a twin
    // with the next free id.
    EXPECT_EQ(Call("physics_particle_group_end"), 1) << "the same definition makes another group";
    EXPECT_NEAR(Call("physics_particle_group_get_angle", {Real(0)}), -30, 1e-4);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {Real(1)}), 100, 1e-4);
    // 5 particles in a circle of radius 10 px at a stride of 7.5 px.
    const double count = Call("physics_particle_group_count", {Real(0)});
    // The centre and the four points 7.5 px from it fit into the radius of 10; the diagonal ones,
    // at 10.6 px, do not.
    EXPECT_EQ(count, 5);
    // Each particle weighs density times spacing squared, 1 * 0.75 * 0.75 in metres, so five of
    // them make 2.8125.
    EXPECT_NEAR(Call("physics_particle_group_get_mass", {Real(0)}), count * 0.75 * 0.75, 1e-4);
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {Real(0)}), 100, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_ang_vel", {Real(0)}), -45, 1e-2) << "a spin made keeps its sign";
    // Joining frees group 1's slot; deleting frees 0's; a new group takes 0.
    Call("physics_particle_group_join", {Real(0), Real(1)});
    EXPECT_EQ(Call("physics_particle_group_count", {Real(0)}), 10);
    EXPECT_EQ(Call("physics_particle_group_count", {Real(1)}), 0);
    // The slot is free at once, but the ten particles stay as zombies until the next step. That is
    // why the count is read only after Frames.
    Call("physics_particle_group_delete", {Real(0)});
    EXPECT_EQ(Call("physics_particle_group_end"), 0);
    EXPECT_EQ(Call("physics_particle_group_end"), 1);
    EXPECT_EQ(Call("physics_particle_group_end"), 2);
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 15) << "the deleted group's particles are gone";
    // The ids are below the range, one past the last of the three groups, and far outside. Getters
    // read 0, and joining or deleting does nothing.
    for (double bad : {-1.0, 3.0, 99.0}) {
        EXPECT_EQ(Call("physics_particle_group_count", {Real(bad)}), 0);
        EXPECT_EQ(Call("physics_particle_group_get_mass", {Real(bad)}), 0);
        Call("physics_particle_group_join", {Real(0), Real(bad)});
        Call("physics_particle_group_delete", {Real(bad)});
    }
    // Every particle deleted by region: the groups go at the next step and
    // every getter on their ids reads 0.
    Call("physics_particle_delete_region_box", {Real(100), Real(50), Real(200), Real(200)});
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 0);
    for (int32_t g = 0; g < 3; ++g) {
        EXPECT_EQ(Call("physics_particle_group_count", {Real(g)}), 0);
        EXPECT_EQ(Call("physics_particle_group_get_centre_x", {Real(g)}), 0);
        EXPECT_EQ(Call("physics_particle_get_group_flags", {Real(g)}), 0);
    }
}

TEST_F(PhysicsParticles, PolygonsAndBadShapesMakeNoBrokenGroups) {
    BeginGroup(0, 0);
    // This starts a polygon without points, and without an area no group can be made from it.
    Call("physics_particle_group_polygon");
    EXPECT_EQ(Call("physics_particle_group_end"), -1) << "no points";
    // The first four points are the corners of a 40 px square and the next four lie inside it, so
    // they use up the eight places without changing the outline. If the ninth got in, it would
    // stretch the shape towards (500, 500) and the fill would leave the square.
    const double points[9][2] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {500, 500}};
    for (const auto& p : points) Call("physics_particle_group_add_point", {Real(p[0]), Real(p[1])});
    EXPECT_EQ(static_cast<const b2PolygonShape*>(world->particleGroupShape)->m_count, 8) << "the ninth is ignored";
    EXPECT_EQ(Call("physics_particle_group_end"), 0);
    for (int32_t i = 0; i < world->particles->Count(); ++i)
        EXPECT_TRUE(At(i).x >= 0 && At(i).x <= 40 && At(i).y >= 0 && At(i).y <= 40) << i;
    Call("physics_particle_group_box", {Real(10), Real(10)});
    // The box's four corners are points of the same polygon, so an added point becomes the fifth.
    Call("physics_particle_group_add_point", {Real(30), Real(0)});
    EXPECT_EQ(static_cast<const b2PolygonShape*>(world->particleGroupShape)->m_count, 5) << "after the corners";
    Call("physics_particle_group_polygon");
    // Points on one line enclose no area, so the group is refused although there are three of
    // them.
    for (double x : {0.0, 10.0, 20.0}) Call("physics_particle_group_add_point", {Real(x), Real(x)});
    EXPECT_EQ(Call("physics_particle_group_end"), -1) << "collinear";
    // 1e30 is a finite number, but a circle that large can't be filled, so it is refused along
    // with NaN and infinity.
    for (double size : {double(NAN), 1e30, double(INFINITY)}) {
        Call("physics_particle_group_circle", {Real(size)});
        EXPECT_EQ(Call("physics_particle_group_end"), -1) << size;
    }
    // A fill bigger than the maximum count stops there.
    Call("physics_particle_set_max_count", {Real(500)});
    Call("physics_particle_set_radius", {Real(1)});
    // At radius 1 the spacing is 1.5 px, and this box would take 1333 * 1333 particles, about 1.78
    // million.
    Call("physics_particle_group_box", {Real(1000), Real(1000)});
    // A fill cut short still counts as a group. The id 1 also shows that the refused attempts
    // above took no ids.
    EXPECT_EQ(Call("physics_particle_group_end"), 1);
    // The limit is for the whole system, so the square's particles from group 0 are part of the
    // 500.
    EXPECT_EQ(Call("physics_particle_count"), 500);
}

TEST_F(PhysicsParticles, ARigidGroupKeepsItsShape) {
    CInstance* floor = Place("obj_ground", 100, 210);
    Bind(Box(400, 10, 0), floor);
    BeginGroup(100, 100, 0, kParticleGroupRigid);
    Call("physics_particle_group_box", {Real(20), Real(10)});
    ASSERT_EQ(Call("physics_particle_group_end"), 0);
    const int32_t n = world->particles->Count();
    // The start positions are taken before the first frame, while the grid is still exact.
    std::vector<b2Vec2> start;
    for (int32_t i = 0; i < n; ++i) start.push_back(At(i));
    Frames(120);
    float lowest = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Room y grows downwards, so the greatest y is the lowest particle.
        lowest = std::max(lowest, At(i).y);
        // Comparing the distance of each pair lets the group fall and turn freely but shows any
        // bending or squeezing.
        for (int32_t j = i + 1; j < n; ++j)
            EXPECT_NEAR((At(i) - At(j)).Length(), (start[i] - start[j]).Length(), 0.5) << i << "-" << j;
    }
    EXPECT_GT(lowest, 190) << "the group fell onto the floor";
    EXPECT_LT(lowest, 200.5f);
}

TEST_F(PhysicsParticles, RegionPolygonsTakeTheirFirstEightPoints) {
    // Particles at x = 0, 10, ..., 90 on y = 5; a list of n entries.
    struct Row {
        int entries;
        int left;
    };
    // 7 entries: the triangle (0,0) (25,0) (0,25) (the 7th is ignored)
    // takes x = 0, 10, 20. 20 entries: 8 points of the box from x = 0 to
    // 45 (the last two pairs, a far point, are left out) takes 0 to 40.
    // 4 entries: two points delete nothing.
    const Row rows[] = {{7, 7}, {20, 5}, {4, 10}};
    const double triangle[] = {0, 0, 25, 0, 0, 25, 500};
    const double box[] = {0, 0, 15, 0, 30, 0, 45, 0, 45, 10, 30, 10, 15, 10, 0, 10, 900, 900};
    for (const Row& row : rows) {
        // The line crosses each region at y 5. On the triangle's slanted side x + y = 25, so x 20
        // lies exactly on the border and still counts as inside.
        for (int32_t i = 0; i < 10; ++i) Create(10 * i, 5);
        const double list = Call("ds_list_create");
        for (int k = 0; k < row.entries; ++k) {
            // The box array holds 18 values, and the two entries after them are filled with 900.
            // The row with 4 entries uses 0, 1, 2, 3, which makes two points.
            const double value = row.entries == 7 ? triangle[k] : (row.entries == 20 ? (k < 18 ? box[k] : 900) : k);
            Call("ds_list_add", {Real(list), Real(value)});
        }
        Call("physics_particle_delete_region_poly", {Real(list)});
        // The points are read during the delete call, so the list can go before the step that
        // removes the particles.
        Call("ds_list_destroy", {Real(list)});
        Frames(1);
        EXPECT_EQ(Call("physics_particle_count"), row.left) << row.entries << " entries";
        // The survivors are cleared through category 0 and one more frame, so that the next row
        // counts only its own ten.
        Call("physics_particle_set_category_flags", {Real(0), Real(kParticleZombie)});
        Frames(1);
    }
    Call("physics_particle_delete_region_poly", {Real(77)});
    EXPECT_EQ(LastErrorMessage(), "Data structure with index does not exist.");
}

TEST_F(PhysicsParticles, DataGoesOnlyIntoBuffersThatExist) {
    Create(10, 20);
    const double buffer = Call("buffer_create", {Real(64), Real(0), Real(1)});
    // The result is -1 here and also for the call below that does write, so only the buffer's
    // contents tell whether data was stored.
    EXPECT_EQ(Call("physics_particle_get_data", {Real(buffer), Real(0)}), -1);
    EXPECT_EQ(Call("buffer_tell", {Real(buffer)}), 0);
    EXPECT_EQ(Call("buffer_peek", {Real(buffer), Real(0), Real(5)}), 0) << "data flags 0 write nothing";
    EXPECT_EQ(Call("physics_particle_get_data", {Real(buffer), Real(2)}), -1);
    // With data flag 2 the position is written in pixels, x first, so y, 20, is found at byte 4.
    EXPECT_FLOAT_EQ(Call("buffer_peek", {Real(buffer), Real(4), Real(8)}), 20);
    EXPECT_EQ(Call("buffer_tell", {Real(buffer)}), 0) << "the position is put back";
    // With one particle only index 0 is valid. The last value is the largest 32-bit integer, where
    // adding one to form an end index would overflow. A bad particle index raises no error, unlike
    // a bad buffer.
    for (double index : {-1.0, 1.0, 2147483647.0}) {
        EXPECT_EQ(Call("physics_particle_get_data_particle", {Real(index), Real(buffer), Real(31)}), -1);
        EXPECT_EQ(LastErrorMessage(), "");
    }
    Call("physics_particle_get_data", {Real(buffer + 1), Real(31)});
    EXPECT_EQ(LastErrorMessage(), "Illegal Buffer Index");
    Call("buffer_delete", {Real(buffer)});
    Call("physics_particle_get_data", {Real(buffer), Real(31)});
    EXPECT_EQ(LastErrorMessage(), "Illegal Buffer Index") << "a deleted buffer";
}

TEST_F(PhysicsParticles, WithoutAWorldEachBuiltInSaysSo) {
    // The built-ins look the world up through the room. The fixture's own pointer still holds it,
    // so it can be put back at the end.
    Run_Room->m_pPhysicsWorld = nullptr;
    struct Row {
        const char* name;
        int argc;
        const char* message;
        bool hasResult;
    };
    // The third column is the name used in the message, which is not always the built-in's own:
    // physics_particle_get_radius reports physics_particle_radius, and both draw calls report
    // physics_particles_draw.
    const Row rows[] = {
        {"physics_particle_create", 8, "physics_particle_create", true},
        {"physics_particle_delete", 1, "physics_particle_delete", false},
        {"physics_particle_set_flags", 2, "physics_particle_set_flags", false},
        {"physics_particle_set_category_flags", 2, "physics_particle_set_category_flags", false},
        {"physics_particle_count", 0, "physics_particle_count", true},
        {"physics_particle_get_max_count", 0, "physics_particle_max_count", true},
        {"physics_particle_get_radius", 0, "physics_particle_radius", true},
        {"physics_particle_get_density", 0, "physics_particle_density", true},
        {"physics_particle_get_damping", 0, "physics_particle_damping", true},
        {"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale", true},
        {"physics_particle_set_max_count", 1, "physics_particle_set_max_count", false},
        {"physics_particle_set_radius", 1, "physics_particle_set_radius", false},
        {"physics_particle_set_density", 1, "physics_particle_set_density", false},
        {"physics_particle_set_damping", 1, "physics_particle_set_damping", false},
        {"physics_particle_set_gravity_scale", 1, "physics_particle_set_gravity_scale", false},
        {"physics_particle_delete_region_circle", 3, "physics_particle_delete_region_circle", false},
        {"physics_particle_delete_region_box", 4, "physics_particle_delete_region_box", false},
        {"physics_particle_delete_region_poly", 1, "physics_particle_delete_region_poly", false},
        {"physics_particle_group_begin", 12, "physics_particle_group_begin", false},
        {"physics_particle_group_circle", 2, "physics_particle_group_circle", false},
        {"physics_particle_group_box", 3, "physics_particle_group_box", false},
        {"physics_particle_group_polygon", 1, "physics_particle_group_polygon", false},
        {"physics_particle_group_add_point", 3, "physics_particle_group_add_point", false},
        {"physics_particle_group_end", 0, "physics_particle_group_end", true},
        {"physics_particle_group_join", 2, "physics_particle_group_join", false},
        {"physics_particle_group_delete", 1, "physics_particle_group_delete", false},
        {"physics_particle_group_count", 1, "physics_particle_group_count", true},
        {"physics_particle_group_get_mass", 1, "physics_particle_group_get_mass", true},
        {"physics_particle_group_get_inertia", 1, "physics_particle_group_get_inertia", true},
        {"physics_particle_group_get_centre_x", 1, "physics_particle_group_get_centre_x", true},
        {"physics_particle_group_get_centre_y", 1, "physics_particle_group_get_centre_y", true},
        {"physics_particle_group_get_vel_x", 1, "physics_particle_group_get_vel_x", true},
        {"physics_particle_group_get_vel_y", 1, "physics_particle_group_get_vel_y", true},
        {"physics_particle_group_get_ang_vel", 1, "physics_particle_group_get_ang_vel", true},
        {"physics_particle_group_get_x", 1, "physics_particle_group_get_x", true},
        {"physics_particle_group_get_y", 1, "physics_particle_group_get_y", true},
        {"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle", true},
        {"physics_particle_set_group_flags", 2, "physics_particle_set_group_flags", false},
        {"physics_particle_get_group_flags", 1, "physics_particle_get_group_flags", true},
        {"physics_particle_get_data", 2, "physics_particle_data", true},
        {"physics_particle_get_data_particle", 2, "physics_particle_get_data_particle", true},
        {"physics_particle_group_get_data", 3, "physics_particle_group_get_data", true},
        {"physics_particle_draw", 4, "physics_particles_draw", false},
        {"physics_particle_draw_ext", 9, "physics_particles_draw", false},
    };
    // The loop uses EXPECT throughout, since an ASSERT would leave the test before the room gets
    // its world back.
    for (const Row& row : rows) {
        // Each argument is simply 1; the missing world has to be reported whatever is passed.
        const double value = Call(row.name, std::vector<RValue>(row.argc, Real(1)));
        EXPECT_EQ(LastErrorMessage(),
                  std::string(row.message) + "() The current room does not have a physics world representation")
            << row.name;
        // Built-ins without a result come back from Call as NAN, so only the others are compared
        // with -1.
        if (row.hasResult) {
            EXPECT_EQ(value, -1) << row.name;
        }
    }
    Run_Room->m_pPhysicsWorld = world;
}

}  // namespace
