#pragma once
// A room being played (with no instances) and empty particle tables around
// each test, with helpers that make a system, an emitter and a type.
#include <gtest/gtest.h>

#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Layer.h"
#include "Files/Support/Support_Random.h"
#include "tests/support/InstanceWorld.h"

class ParticleWorld : public ::testing::Test {
protected:
    void SetUp() override {
        world.Link();
        ParticleType_FreeAll();
        Random_SetSeed(12345);
    }
    void TearDown() override { ParticleType_FreeAll(); }

    // A system on the dynamic layer at depth 0, with one script emitter.
    int32_t System() {
        const int32_t system = ParticleSystem_Create(-1, true);
        EXPECT_GE(system, 0);
        return system;
    }
    CParticleEmitter* Emitter(int32_t system, int32_t index) { return ParticleEmitter_Get(system, index); }
    int32_t Live(int32_t system, int32_t emitter) { return Emitter(system, emitter)->liveCount; }
    void Steps(int32_t system, int count) {
        for (int i = 0; i < count; ++i) ParticleSystem_Update(system);
    }

    InstanceWorld world;
};
