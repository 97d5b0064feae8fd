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

class PhysicsParticles : public PhysicsTestWorld {
protected:
    double Call(const char* name, std::vector<RValue> args = {}) {
        ClearShownError();
        RValue result = CallBuiltinNamed(name, std::move(args));
        return RValue_IsUndefined(&result) ? NAN : result.real;
    }
    double Create(double x, double y, double xv = 0, double yv = 0, uint32_t flags = 0, double category = 0) {
        return Call("physics_particle_create",
                    {Real(flags), Real(x), Real(y), Real(xv), Real(yv), Real(0xFF8040), Real(0.5), Real(category)});
    }
    // A particle's position in pixels.
    b2Vec2 At(int32_t index) const {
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
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Create(starts[i].x, starts[i].y, starts[i].xv, starts[i].yv), i);
    // From particle_model.py, after 1 and after 30 frames.
    struct Expected {
        int frames;
        float x[5], y[5];
    };
    const Expected table[] = {
        {1, {-0.1f, 6.1f, 100.5f, 200.0f, 200.0f}, {0.02778f, 0.02778f, -0.30556f, -0.14722f, 3.20278f}},
        {30, {-12.57126f, 18.57126f, 115.0f, 200.0f, 200.0f}, {12.91667f, 12.91667f, 2.91667f, -9.08304f, 37.91637f}},
    };
    int done = 0;
    for (const Expected& row : table) {
        Frames(row.frames - done);
        done = row.frames;
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(At(i).x, row.x[i], 2e-3) << "particle " << i << " after " << row.frames << " frames";
            EXPECT_NEAR(At(i).y, row.y[i], 2e-3) << "particle " << i << " after " << row.frames << " frames";
        }
    }
    EXPECT_EQ(Call("physics_particle_count"), 5);
}

TEST_F(PhysicsParticles, ZombiesCountUntilTheNextStepThenTheIndicesShift) {
    for (int32_t i = 0; i < 4; ++i) Create(100 * i, 0);
    Call("physics_particle_delete", {Real(1)});
    Call("physics_particle_set_flags", {Real(2), Real(kParticleZombie)});
    for (double bad : {-1.0, 4.0, 1e12}) Call("physics_particle_delete", {Real(bad)});
    EXPECT_EQ(Call("physics_particle_count"), 4);
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 2);
    EXPECT_NEAR(At(0).x, 0, 1e-4);
    EXPECT_NEAR(At(1).x, 300, 1e-4) << "the last particle moved down to index 1";
    // Every particle of a category, or every particle with category 0.
    Create(0, 50, 0, 0, 0, 7);
    Call("physics_particle_set_category_flags", {Real(7), Real(kParticleWall)});
    EXPECT_EQ(world->particles->Flags()[2], kParticleWall);
    EXPECT_EQ(world->particles->Flags()[0], 0u);
    Call("physics_particle_set_category_flags", {Real(0), Real(kParticleZombie)});
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 0);
}

TEST_F(PhysicsParticles, TuningAndTheMaximumCount) {
    struct Row {
        const char* name;
        double initial;
    };
    const Row rows[] = {{"physics_particle_get_max_count", 0}, {"physics_particle_get_radius", 5},
                        {"physics_particle_get_density", 1}, {"physics_particle_get_damping", 1},
                        {"physics_particle_get_gravity_scale", 1}};
    for (const Row& row : rows) EXPECT_NEAR(Call(row.name), row.initial, 1e-5) << row.name;
    Call("physics_particle_set_radius", {Real(2)});
    EXPECT_NEAR(Call("physics_particle_get_radius"), 2, 1e-5);
    for (double bad : {0.0, -3.0, double(NAN)}) Call("physics_particle_set_radius", {Real(bad)});
    EXPECT_NEAR(Call("physics_particle_get_radius"), 2, 1e-5) << "a radius of no size is refused";
    Call("physics_particle_set_max_count", {Real(2)});
    EXPECT_EQ(Create(0, 0), 0);
    EXPECT_EQ(Create(10, 0), 1);
    EXPECT_EQ(Create(20, 0), -1) << "full";
    EXPECT_EQ(Create(NAN, 0), -1) << "nowhere";
    Call("physics_particle_set_gravity_scale", {Real(0)});
    Call("physics_particle_set_max_count", {Real(0)});
    EXPECT_EQ(Create(500, 500), 2);
    Frames(10);
    EXPECT_NEAR(At(2).y, 500, 1e-4) << "no gravity at scale 0";
}

TEST_F(PhysicsParticles, WaterInAClosedBoxStaysInsideAndSettles) {
    // A box of four static walls, 200 x 200 pixels inside, from (0, 0).
    struct Wall {
        float x, y, hw, hh;
    };
    for (const Wall& w : {Wall{100, -10, 120, 10}, Wall{100, 210, 120, 10}, Wall{-10, 100, 10, 120},
                          Wall{210, 100, 10, 120}}) {
        CInstance* wall = Place("obj_ground", w.x, w.y);
        Bind(Box(w.hw, w.hh, 0), wall);
    }
    float startMean = 0;
    for (int32_t row = 0; row < 10; ++row)
        for (int32_t column = 0; column < 10; ++column) {
            Create(55 + column * 8, 20 + row * 8);
            startMean += 20 + row * 8;
        }
    startMean /= 100;
    Frames(600);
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
    Bind(Box(400, 10, 0), floor);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 40; ++column) Create(-60 + column * 8, 196 - row * 8);
    Frames(60);
    CInstance* box = Place("obj_box", 100, 100);
    Bind(Box(20, 5, 0.05), box);
    Frames(240);
    const float bottom = BodyOf(box)->GetPosition().y / world->scale + 5;
    EXPECT_LT(bottom, 192) << "the box rests on the water, the floor is at 200";
    EXPECT_GT(bottom, 150) << "the box fell";
}

TEST_F(PhysicsParticles, WithoutAWorldEachBuiltInSaysSo) {
    Run_Room->m_pPhysicsWorld = nullptr;
    struct Row {
        const char* name;
        int argc;
        const char* message;
        bool hasResult;
    };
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
    };
    for (const Row& row : rows) {
        const double value = Call(row.name, std::vector<RValue>(row.argc, Real(1)));
        EXPECT_EQ(LastErrorMessage(),
                  std::string(row.message) + "() The current room does not have a physics world representation")
            << row.name;
        if (row.hasResult) {
            EXPECT_EQ(value, -1) << row.name;
        }
    }
    Run_Room->m_pPhysicsWorld = world;
}

}  // namespace
