// The 32 collision categories: each object with collision events (or the
// ancestor standing for it) gets a slot, and the masks of two slots select
// each other exactly when a collision event pairs their objects.
#include <vector>

#include "Files/Base/ErrorHook.h"
#include "Files/Code/ErrorState.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {
// Children with as many collision pairs as their parent share its slot.
int32_t CategoryRepresentative(int32_t objectIndex, int32_t partnerCount) {
    int32_t representative = objectIndex;
    const CObject* object = ObjectMap_Find(objectIndex);
    // Parent chains are finite in a sound file; the bound keeps a looping one from hanging.
    for (int guard = 0; object != nullptr && guard < 100000; ++guard) {
        const int32_t parent = object->m_ParentIndex;
        if (parent < 0 || !Object_Exists(parent)) break;
        if (ObjectLists_CountPairsNaming(parent) != partnerCount) break;
        representative = parent;
        object = ObjectMap_Find(parent);
    }
    return representative;
}
}  // namespace

void CPhysicsWorld::SetFixtureSlot(b2Fixture* fixture, int32_t slot) {
    fixture->GetUserData().pointer = static_cast<uintptr_t>(slot + 1);
}

int32_t CPhysicsWorld::FixtureSlot(const b2Fixture* fixture) {
    return static_cast<int32_t>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer) - 1;
}

bool CPhysicsWorld::SlotsCollide(int32_t slotA, int32_t slotB) const {
    if (slotA < 0 || slotB < 0 || slotA >= kCollisionCategoryCount || slotB >= kCollisionCategoryCount) return false;
    const uint32_t catA = static_cast<uint32_t>(categories[slotA].categoryBits);
    const uint32_t catB = static_cast<uint32_t>(categories[slotB].categoryBits);
    const uint32_t maskA = static_cast<uint32_t>(categories[slotA].maskBits);
    const uint32_t maskB = static_cast<uint32_t>(categories[slotB].maskBits);
    return (maskA & catB) != 0 && (catA & maskB) != 0;
}

int32_t CPhysicsWorld::AssignCollisionCategory(int32_t objectIndex) {
    // Slots are never given back, and the pair set does not change while
    // the game runs: an answer once found stays the answer.
    auto known = m_slotOfObject.find(objectIndex);
    if (known != m_slotOfObject.end()) return known->second;
    std::vector<int32_t> partners;
    ObjectLists_CollisionPartners(objectIndex, partners);
    if (partners.empty()) {
        m_slotOfObject.emplace(objectIndex, -1);
        return -1;
    }
    const int32_t representative = CategoryRepresentative(objectIndex, static_cast<int32_t>(partners.size()));
    int32_t slot = -1;
    for (int32_t s = 0; s < kCollisionCategoryCount && slot < 0; ++s)
        if (categories[s].owner == representative) slot = s;
    if (slot >= 0) {
        m_slotOfObject.emplace(objectIndex, slot);
        return slot;
    }
    for (int32_t s = 0; s < kCollisionCategoryCount && slot < 0; ++s)
        if (categories[s].owner == -1) slot = s;
    if (slot < 0) {
        const char* name = Object_GetName(representative);
        ErrorHook_Report(
            "Unable to assign a collision category for object %s.\nConsider using parenting to reduce collision "
            "overheads where possible.",
            name != nullptr ? name : "");
        return -1;
    }
    categories[slot].owner = representative;
    categories[slot].categoryBits = static_cast<int64_t>(static_cast<int32_t>(1u << slot));
    categories[slot].maskBits = 0;
    bool touchedOthers = false;
    for (int32_t partner : partners) {
        for (int32_t j = 0; j < kCollisionCategoryCount; ++j) {
            if (categories[j].owner != partner) continue;
            categories[slot].maskBits |= categories[j].categoryBits;
            categories[j].maskBits |= categories[slot].categoryBits;
            touchedOthers = touchedOthers || j != slot;
        }
    }
    // Fixtures read their slot's bits when a contact is considered; pairs the
    // library already turned down are asked again.
    if (touchedOthers) RefilterSlotFixtures();
    m_slotOfObject.emplace(objectIndex, slot);
    return slot;
}

void CPhysicsWorld::RefilterSlotFixtures() {
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
            if (FixtureSlot(f) >= 0) f->Refilter();
}
