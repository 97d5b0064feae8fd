// Contacts into records during the steps, records into collision events
// after them, and the contact points the collision variables read.
#include "Files/Physics/PhysicsContacts.h"

#include <algorithm>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Platform/MemoryManager.h"

namespace {
// Both the first capacity and the step by which a full block grows: 10, 20, 30 and so on.
constexpr int32_t kRecordGrowth = 10;

// Does no bound check of its own: Push calls it only for a new record or for one holding fewer
// than kMaxRecordManifolds. Every point slot is copied, but readers go by the manifold's
// pointCount, so an unused slot is not read.
void StoreManifold(PhysicsContactRecord& record, const b2Manifold& manifold, const b2WorldManifold& world) {
    const int32_t at = record.manifoldCount++;
    record.manifolds[at] = manifold;
    record.worldManifolds[at].normal = world.normal;
    for (int p = 0; p < b2_maxManifoldPoints; ++p) record.worldManifolds[at].points[p] = world.points[p];
}

// The manifold holding point `index` of the record, and the point's place in it.
bool FindPoint(const PhysicsContactRecord& record, int32_t index, int32_t* manifold, int32_t* point) {
    // A negative index would pass the test against the first total and give a negative place.
    if (index < 0) return false;
    int32_t before = 0;
    for (int32_t m = 0; m < record.manifoldCount; ++m) {
        // With manifolds of 2, 1 and 2 points the totals are 2, 3 and 5, so index 3 is point 0 of
        // manifold 2, and index 5 runs off the end and gives false.
        const int32_t total = before + record.manifolds[m].pointCount;
        if (total > index) {
            *manifold = m;
            *point = index - before;
            return true;
        }
        before = total;
    }
    return false;
}

// The exclusive or gives one key for (a, b) and (b, a), in line with SamePair, so a pair is found
// whichever fixture comes first.
size_t PairHash(const b2Fixture* a, const b2Fixture* b) {
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    const uint64_t key = static_cast<uint64_t>(x ^ y) * 0x9E3779B97F4A7C15ull;
    // The low bits of the product are the least mixed; the shift brings higher ones down to where
    // FindSlot's mask picks them up.
    return static_cast<size_t>(key >> 17);
}

bool SamePair(const PhysicsContactRecord& record, const b2Fixture* a, const b2Fixture* b) {
    return (record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a);
}

// The index slot of the pair: its record's slot or the empty one it would take.
size_t FindSlot(const CPhysicsContactStack& stack, const b2Fixture* a, const b2Fixture* b) {
    // The mask needs a size that is a power of two, and the probe needs at least one empty slot to
    // end on. Reindex provides both.
    const size_t mask = stack.index.size() - 1;
    for (size_t slot = PairHash(a, b) & mask;; slot = (slot + 1) & mask) {
        const int32_t at = stack.index[slot];
        // A record with a forgotten fixture matches no live pair but still fills its slot, so
        // probes for other pairs go on past it.
        if (at < 0 || SamePair(stack.records[at], a, b)) return slot;
    }
}

void Reindex(CPhysicsContactStack& stack) {
    // Capacity 10 needs 20 slots and gets 32; capacity 20 gets 64. Capacity 0 still gets 16, so
    // FindSlot has a table to search even if the first block could not be allocated.
    size_t size = 16;
    while (size < static_cast<size_t>(stack.capacity) * 2) size *= 2;
    stack.index.assign(size, -1);
    for (int32_t i = 0; i < stack.count; ++i)
        stack.index[FindSlot(stack, stack.records[i].fixtureA, stack.records[i].fixtureB)] = i;
}

bool EventsPossible(const b2Contact* contact) {
    const CInstance* a = Physics_BodyInstance(contact->GetFixtureA()->GetBody());
    const CInstance* b = Physics_BodyInstance(contact->GetFixtureB()->GetBody());
    return a != nullptr && b != nullptr && ObjectLists_HasCollisionPair(a->i_objectindex, b->i_objectindex);
}

// ForgetFixture can null a side of the current record while its events run. That side is skipped
// here, so an instance whose fixture is gone no longer counts as taking part.
bool TakesPart(const PhysicsContactRecord* record, const CInstance* instance) {
    if (record == nullptr || instance == nullptr) return false;
    const b2Fixture* fixtures[2] = {record->fixtureA, record->fixtureB};
    for (const b2Fixture* f : fixtures)
        if (f != nullptr && Physics_BodyInstance(f->GetBody()) == instance) return true;
    return false;
}
}  // namespace

void CPhysicsContactStack_Init(CPhysicsContactStack& stack) {
    stack.records = static_cast<PhysicsContactRecord*>(
        MemoryManager::Alloc(sizeof(PhysicsContactRecord) * kRecordGrowth, __FILE__, __LINE__, true));
    stack.count = 0;
    // After a failed allocation count and capacity are both 0, so the first Push tries again
    // through its growth path.
    stack.capacity = stack.records != nullptr ? kRecordGrowth : 0;
    Reindex(stack);
}

void CPhysicsContactStack_Free(CPhysicsContactStack& stack) {
    MemoryManager::Free(stack.records);
    // Leaves the index empty as well, so Init has to run again before another Push.
    stack = CPhysicsContactStack{};
}

void CPhysicsContactStack_Push(CPhysicsWorld* world, b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    b2WorldManifold worldManifold;
    // Worked out now, from the transforms at this moment: later steps move the bodies, and the
    // contact itself may be gone by the time the record is dispatched.
    worldManifold.Initialize(contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                             b->GetBody()->GetTransform(), b->GetShape()->m_radius);
    CPhysicsContactStack& stack = world->contactStack;
    size_t slot = FindSlot(stack, a, b);
    // A pair solved in several steps of a frame lands here and adds a manifold to its one record,
    // so it still gives one round of events. The ninth manifold is dropped with a warning.
    if (stack.index[slot] >= 0) {
        PhysicsContactRecord& record = stack.records[stack.index[slot]];
        if (record.manifoldCount >= kMaxRecordManifolds) {
            g_RunnerConsole->Output("WARNING: Too many manifolds in collision\n");
            return;
        }
        StoreManifold(record, *contact->GetManifold(), worldManifold);
        return;
    }
    if (stack.count == stack.capacity) {
        const int32_t grown = stack.count + kRecordGrowth;
        auto* block = static_cast<PhysicsContactRecord*>(
            MemoryManager::Alloc(sizeof(PhysicsContactRecord) * grown, __FILE__, __LINE__, true));
        // The contact is lost, but the old block, its records and the index are left as they were.
        if (block == nullptr) return;
        if (stack.count > 0) std::memcpy(block, stack.records, sizeof(PhysicsContactRecord) * stack.count);
        MemoryManager::Free(stack.records);
        stack.records = block;
        stack.capacity = grown;
        // The table may have changed size, so the slot found above no longer holds and is looked
        // up again.
        Reindex(stack);
        slot = FindSlot(stack, a, b);
    }
    stack.index[slot] = stack.count;
    PhysicsContactRecord& record = stack.records[stack.count++];
    // Places in the block are reused after a pop, so the old count must be cleared before
    // StoreManifold appends.
    record.manifoldCount = 0;
    record.fixtureA = a;
    record.fixtureB = b;
    StoreManifold(record, *contact->GetManifold(), worldManifold);
}

// The newest record comes out first. Its index entry stays behind until the stack is empty, so a
// push between two pops could find a record already handed out.
PhysicsContactRecord* CPhysicsContactStack_Pop(CPhysicsWorld* world) {
    CPhysicsContactStack& stack = world->contactStack;
    if (stack.count == 0) return nullptr;
    PhysicsContactRecord& record = stack.records[--stack.count];
    // Pushes come only from the next frame's steps, once every record of
    // this one has been popped: the index then starts empty.
    if (stack.count == 0) std::fill(stack.index.begin(), stack.index.end(), -1);
    return &record;
}

void CPhysicsContactStack_ForgetFixture(CPhysicsWorld* world, const b2Fixture* fixture) {
    if (world == nullptr) return;
    CPhysicsContactStack& stack = world->contactStack;
    auto forget = [fixture](PhysicsContactRecord& record) {
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    };
    for (int32_t i = 0; i < stack.count; ++i) forget(stack.records[i]);
    // The record being dispatched has already been popped, so the loop over the waiting ones does
    // not reach it.
    if (world->currentContact != nullptr) forget(*world->currentContact);
}

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    // The library does not solve sensor contacts, so PostSolve never sees them; this is their one
    // chance to be recorded.
    if ((contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) && EventsPossible(contact))
        CPhysicsContactStack_Push(m_world, contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) {
    if (EventsPossible(contact)) CPhysicsContactStack_Push(m_world, contact);
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const b2Filter& a = fixtureA->GetFilterData();
    const b2Filter& b = fixtureB->GetFilterData();
    // Two fixtures in group 3 collide and two in group -1 do not, whatever their slots. Groups 0
    // and 0, or 2 and 5, leave it to the slots, where a fixture without one (-1) collides with
    // nothing.
    if (a.groupIndex == b.groupIndex && a.groupIndex != 0) return a.groupIndex > 0;
    return m_world->SlotsCollide(CPhysicsWorld::FixtureSlot(fixtureA), CPhysicsWorld::FixtureSlot(fixtureB));
}

void CPhysicsWorld::DispatchContacts() {
    constexpr uint32_t gone = INSTFLAG_MARKED | INSTFLAG_DESTROY_PENDING;
    while (PhysicsContactRecord* record = CPhysicsContactStack_Pop(this)) {
        // A record stays valid until the next push, and no step runs here.
        if (record->fixtureA == nullptr || record->fixtureB == nullptr) continue;
        CInstance* a = Physics_BodyInstance(record->fixtureA->GetBody());
        CInstance* b = Physics_BodyInstance(record->fixtureB->GetBody());
        if (a == nullptr || b == nullptr) continue;
        // The collision variables read this record while the two events run; outside them the
        // pointer is null and they report no points.
        currentContact = record;
        if ((a->m_Instflags & gone) == 0 && (b->m_Instflags & gone) == 0) {
            // Both indices are taken before the first event, so the second is sent for the object
            // that a had beforehand. The flags are likewise tested only once for the pair.
            const int32_t objectA = a->i_objectindex, objectB = b->i_objectindex;
            Perform_Event(a, b, EVENT_COLLISION, objectB);
            Perform_Event(b, a, EVENT_COLLISION, objectA);
        }
        currentContact = nullptr;
    }
}

int32_t Physics_GetCollisionPointCount(const CPhysicsWorld* world, const CInstance* instance) {
    if (world == nullptr || !TakesPart(world->currentContact, instance)) return 0;
    int32_t count = 0;
    for (int32_t m = 0; m < world->currentContact->manifoldCount; ++m)
        count += world->currentContact->manifolds[m].pointCount;
    return count;
}

bool Physics_GetCollisionPoint(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x,
                               float* y) {
    if (world == nullptr || !TakesPart(world->currentContact, instance)) return false;
    int32_t m = 0, p = 0;
    if (!FindPoint(*world->currentContact, index, &m, &p)) return false;
    // Room positions were multiplied by the scale on the way in, so this turns them back: at scale
    // 0.1 a point at 5 reads as 50.
    const float inverse = 1.0f / world->scale;
    *x = world->currentContact->worldManifolds[m].points[p].x * inverse;
    *y = world->currentContact->worldManifolds[m].points[p].y * inverse;
    return true;
}

// The index counts points, not manifolds: if the first manifold has 2 points, indices 0 and 1 give
// the same normal. It is a direction, so no scale is applied, and x and y are left untouched on
// false.
bool Physics_GetCollisionNormal(const CPhysicsWorld* world, const CInstance* instance, int32_t index, float* x,
                                float* y) {
    if (world == nullptr || !TakesPart(world->currentContact, instance)) return false;
    int32_t m = 0, p = 0;
    if (!FindPoint(*world->currentContact, index, &m, &p)) return false;
    *x = world->currentContact->worldManifolds[m].normal.x;
    *y = world->currentContact->worldManifolds[m].normal.y;
    return true;
}
