// Systems across a room change: what leaves with the room, what comes back
// on the layer of the same name (made at the system's depth when the next
// room lacks it) or on the dynamic layer at its depth, and the element a
// dying system leaves behind on a layer of the room's own.
#include <gtest/gtest.h>

#include "Files/Room/Room.h"
#include "ParticleTestWorld.h"

namespace {

using ParticleRooms = ParticleWorld;

int32_t PlainTypeForRooms() {
    const int32_t t = ParticleType_Create();
    ParticleType_SetLife(t, 100, 100);
    return t;
}

CLayer* LayerOf(int32_t system) {
    CLayer* layer = nullptr;
    if (Layer_FindElement(Run_Room, ParticleSystem_Get(system)->elementId, &layer) == nullptr) return nullptr;
    return layer;
}

TEST_F(ParticleRooms, PersistentSystemsComeBackOnTheirLayerAndOthersGo) {
    CLayer* fx = Layer_Create(Run_Room, 40, "FX");
    const int32_t named = ParticleSystem_Create(fx->m_id, true);
    const int32_t dying = ParticleSystem_Create(fx->m_id, false);
    const int32_t dynamic = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(dynamic, -5);
    ParticleSystem_ProcessDepthChanges();
    const int32_t dyingElement = ParticleSystem_Get(dying)->elementId;
    ParticleSystem_CreateParticles(named, PlainTypeForRooms(), 3, 1, 1);

    Particle_RoomEnd();
    EXPECT_FALSE(ParticleSystem_Exists(dying));
    auto* left = static_cast<CLayerParticleElement*>(Layer_FindElement(Run_Room, dyingElement, nullptr));
    ASSERT_NE(nullptr, left) << "the element stays on the room's own layer";
    EXPECT_EQ(-1, left->m_systemId);
    EXPECT_EQ(-1, ParticleSystem_Get(named)->elementId);
    EXPECT_EQ(nullptr, Layer_FindAtDepth(Run_Room, -5, true)) << "the emptied dynamic layer went";

    CRoom* first = Run_Room;
    CRoom next;
    Run_Room = &next;
    Particle_RoomStart();
    CLayer* again = LayerOf(named);
    ASSERT_NE(nullptr, again);
    EXPECT_STREQ("FX", again->m_name);
    EXPECT_EQ(40, again->m_depth) << "made at the system's depth";
    EXPECT_FALSE(again->m_dynamic);
    EXPECT_EQ(3, ParticleSystem_ParticleCount(named)) << "its particles stayed";
    ASSERT_NE(nullptr, LayerOf(dynamic));
    EXPECT_TRUE(LayerOf(dynamic)->m_dynamic);
    EXPECT_EQ(-5, LayerOf(dynamic)->m_depth);
    // The systems go before the room they are on.
    ParticleType_FreeAll();
    Run_Room = first;
}

}  // namespace
