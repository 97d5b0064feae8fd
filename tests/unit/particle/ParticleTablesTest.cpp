// The particle tables: first-fit slots, the defaults of a new or cleared
// type, the alpha setters, emitters that retire while their particles live
// on, layer elements and the deferred depth change.
#include <gtest/gtest.h>

#include <string>

#include "ParticleTestWorld.h"
#include "tests/support/CaptureConsole.h"

namespace {

using ParticleTables = ParticleWorld;

TEST_F(ParticleTables, TypeSlotsAreReusedFirstFitAndTheTableOnlyGrows) {
    // The numbers start at 0 because the fixture empties the tables before each test.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(i, ParticleType_Create());
    ParticleType_Destroy(2);
    EXPECT_FALSE(ParticleType_Exists(2));
    // The count is the size of the table, holes included, not the number of types in use.
    EXPECT_EQ(5, ParticleType_Count());
    EXPECT_EQ(2, ParticleType_Create());
    EXPECT_EQ(5, ParticleType_Create());
    int32_t last = 0, size = 0;
    ParticleType_Destroy(5);
    // Types 0 to 4 are in use, so the result is 5 and the last used index is 4. Slot 5 is empty
    // again but still part of the table, hence a size of 6.
    EXPECT_EQ(5, ParticleType_UsageStats(&last, &size));
    EXPECT_EQ(4, last);
    EXPECT_EQ(6, size);
}

TEST_F(ParticleTables, AFreshTypeIsAWhitePixelOfSizeOneLivingAHundredSteps) {
    const CParticleType* t = ParticleType_Get(ParticleType_Create());
    // The pointer is read on every line below, so a missing type has to end the test here.
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(-1, t->sprite);
    EXPECT_EQ(0, t->shape);
    EXPECT_EQ(0xFFFFFF, t->colour[0]);
    EXPECT_EQ(PARTICLE_COLOUR_ONE, t->colourMode);
    EXPECT_EQ(1.0f, t->sizeXMin);
    EXPECT_EQ(1.0f, t->sizeYMax);
    EXPECT_EQ(100, t->lifeMin);
    EXPECT_EQ(100, t->lifeMax);
    EXPECT_EQ(1.0f, t->alpha1);
    EXPECT_EQ(270.0f, t->gravityDirection);
    EXPECT_TRUE(t->animate);
    EXPECT_FALSE(t->additive);
}

TEST_F(ParticleTables, AlphaSettersAndWhatClearKeeps) {
    const int32_t t = ParticleType_Create();
    const struct {
        // The number in the setter's name, which is also how many of a, b and c it takes; the rest
        // of the row is unused.
        int setter;
        float a, b, c;
        float alpha1, alpha2, alpha3;
    } cases[] = {
        {1, 0.25f, 0, 0, 0.25f, 0.25f, 0.25f},
        {2, 1, 0, 0, 1, 0.5f, 0},
        {3, 0.1f, 0.7f, 0.3f, 0.1f, 0.7f, 0.3f},
    };
    // The rows run on one type, so each setter has to replace all three values. With one value all
    // three are alike; with two, the middle is their mean, (1 + 0) / 2 = 0.5.
    for (const auto& c : cases) {
        if (c.setter == 1) ParticleType_SetAlpha1(t, c.a);
        if (c.setter == 2) ParticleType_SetAlpha2(t, c.a, c.b);
        if (c.setter == 3) ParticleType_SetAlpha3(t, c.a, c.b, c.c);
        const CParticleType* type = ParticleType_Get(t);
        EXPECT_EQ(c.alpha1, type->alpha1) << c.setter;
        EXPECT_EQ(c.alpha2, type->alpha2) << c.setter;
        EXPECT_EQ(c.alpha3, type->alpha3) << c.setter;
    }
    // The six numbers land in colour[0] to colour[5] in this order, which lets the checks below
    // tell which entries were reset.
    ParticleType_SetColourRGB(t, 1, 2, 3, 4, 5, 6);
    ParticleType_SetBlend(t, true);
    ParticleType_SetLife(t, 5, 9);
    ParticleType_Clear(t);
    const CParticleType* type = ParticleType_Get(t);
    // Clearing is not a full reset: the blend and the last three colour entries keep their values,
    // while the first three turn white and life and colour mode return to their defaults.
    EXPECT_TRUE(type->additive);
    EXPECT_EQ(0xFFFFFF, type->colour[0]);
    EXPECT_EQ(0xFFFFFF, type->colour[2]);
    EXPECT_EQ(4, type->colour[3]);
    EXPECT_EQ(6, type->colour[5]);
    EXPECT_EQ(100, type->lifeMax);
    EXPECT_EQ(PARTICLE_COLOUR_ONE, type->colourMode);
}

TEST_F(ParticleTables, ADestroyedEmittersParticlesLiveOnAndItsSlotWaitsForThem) {
    const int32_t system = System();
    const int32_t type = ParticleType_Create();
    ParticleType_SetLife(type, 3, 3);
    const int32_t e0 = ParticleEmitter_Create(system);
    EXPECT_EQ(0, e0);
    ParticleEmitter_CreateParticles(system, e0, type, 4, false, 0, 10, 10);
    const int32_t before = ParticleEmitter_InUseCount();
    ParticleEmitter_Destroy(system, e0);
    EXPECT_FALSE(ParticleEmitter_Exists(system, e0));
    // The emitter stops counting as in use at once, although its four particles are still
    // simulated.
    EXPECT_EQ(before - 1, ParticleEmitter_InUseCount());
    EXPECT_EQ(4, ParticleSystem_ParticleCount(system));
    EXPECT_EQ(1, ParticleEmitter_Create(system)) << "a retiring slot is not taken";
    ParticleEmitter_Destroy(system, 1);
    // Two of the three steps of life pass, so slot 0 is still held when the next emitter is made.
    Steps(system, 2);
    EXPECT_EQ(4, ParticleSystem_ParticleCount(system)) << "they keep moving";
    EXPECT_EQ(1, ParticleEmitter_Create(system)) << "an emitter with no particle left is free at once";
    Steps(system, 1);
    EXPECT_EQ(0, ParticleSystem_ParticleCount(system));
    // Slot 1 is taken at this point, and first fit gives back slot 0 now that it is empty.
    EXPECT_EQ(0, ParticleEmitter_Create(system)) << "free once the last particle died";
}

TEST_F(ParticleTables, StreamOnAMissingSystemOrEmitterOnlySaysSo) {
    const int32_t system = System();
    std::string text;
    RunnerConsoleCapture capture(&text);
    ParticleEmitter_Stream(system, 3, 0, 5);
    EXPECT_EQ("part_emitter_stream :: specified emitter does not exist", text);
    // The next check compares the whole text, so the first message must not be left in it.
    text.clear();
    ParticleEmitter_Stream(system + 7, 0, 0, 5);
    EXPECT_EQ("part_emitter_stream :: particle system does not exist!", text);
}

TEST_F(ParticleTables, SystemsSitOnTheDynamicLayerAtDepthZeroAndMoveOnceAfterThePass) {
    const int32_t system = System();
    CLayer* layer = nullptr;
    const int32_t first = ParticleSystem_Get(system)->elementId;
    ASSERT_NE(nullptr, Layer_FindElement(Run_Room, first, &layer));
    EXPECT_TRUE(layer->m_dynamic);
    EXPECT_EQ(0, layer->m_depth);
    EXPECT_EQ(layer->m_id, ParticleSystem_GetLayer(system));
    ParticleSystem_SetDepth(system, 10);
    ParticleSystem_SetDepth(system, 20);
    // The fraction is dropped: 30.7 becomes depth 30.
    ParticleSystem_SetDepth(system, 30.7f);
    EXPECT_EQ(first, ParticleSystem_Get(system)->elementId) << "nothing moves before the pass ends";
    ParticleSystem_ProcessDepthChanges();
    const int32_t moved = ParticleSystem_Get(system)->elementId;
    // Element numbers are handed out one after another, so the difference counts the elements
    // made. Moving once per call would have ended at first + 3.
    EXPECT_EQ(first + 1, moved) << "one new element, not three";
    ASSERT_NE(nullptr, Layer_FindElement(Run_Room, moved, &layer));
    EXPECT_EQ(30, layer->m_depth);
    EXPECT_EQ(nullptr, Layer_FindAtDepth(Run_Room, 0, true)) << "the emptied dynamic layer went";
    // A request left in the list would make another element here and change the number.
    ParticleSystem_ProcessDepthChanges();
    EXPECT_EQ(moved, ParticleSystem_Get(system)->elementId) << "the list was emptied";
}

TEST_F(ParticleTables, ResetToDepthZeroAndDestroyTakeTheElement) {
    const int32_t system = System();
    ParticleSystem_SetDepth(system, 40);
    ParticleSystem_ProcessDepthChanges();
    const int32_t atForty = ParticleSystem_Get(system)->elementId;
    // The reset moves the system at once, unlike SetDepth, which waits for the depth pass.
    ParticleSystem_Reset(system, true);
    CLayer* layer = nullptr;
    ASSERT_NE(nullptr, Layer_FindElement(Run_Room, ParticleSystem_Get(system)->elementId, &layer));
    EXPECT_EQ(0, layer->m_depth);
    // The element at depth 40 is gone from the room, not just emptied.
    EXPECT_EQ(nullptr, Layer_FindElement(Run_Room, atForty, nullptr));
    const int32_t atZero = ParticleSystem_Get(system)->elementId;
    ParticleSystem_Reset(system, true);
    EXPECT_EQ(atZero, ParticleSystem_Get(system)->elementId) << "already at depth 0: it stays";
    ParticleSystem_Destroy(system);
    EXPECT_FALSE(ParticleSystem_Exists(system));
    EXPECT_EQ(nullptr, Layer_FindElement(Run_Room, atZero, nullptr));
    EXPECT_EQ(system, ParticleSystem_Create(-1, true)) << "the slot is reused";
}

}  // namespace
