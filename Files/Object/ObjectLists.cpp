// The per-event object lists the passes walk, and the collision
// participation of objects, built once at game start.
#include <chrono>

#include "Files/Base/Console.h"
#include "Files/Object/Object_Class.h"
#include "Files/Runner/GameFile.h"
#include "Platform/MemoryManager.h"

// Turns the objects' completed event maps into two lookups: an array of object indices for each
// event type and subtype, and a set of unordered object pairs joined by a collision handler.
// ObjectLists_Build fills both in one go, so the object table and event maps must be complete
// first, and a handler added later is not seen until the next build. The pair set is made only
// when PairSetWanted says so; without it the queries at the end answer false, empty or zero. The
// build also sets OBJFLAG_COLLISION on the objects, which ObjectLists_Free leaves set.
extern bool Object_AnyManaged;

EventObjectList EventObjectLists[EVENT_TYPE_COUNT][EVENT_SUBTYPE_COUNT];

namespace {

// Keys of object pairs with a collision handler: (larger << 32) | smaller.
OpenHashMap<int64_t, bool>* s_pairs = nullptr;

struct ListRange {
    int32_t type;
    // Inclusive: 12 covers subtypes 0 to 12.
    int32_t lastSubtype;
    // When true, a handler whose record has no code unit is left out; when false, as for alarms,
    // the record alone is enough.
    bool needsCode;
};

// Which subtypes each type lists; collision (4), 11 and clean-up (12) have
// none. The key events list every key code the keyboard pass walks (up to
// 255), so that handlers of the keys above 128 fire too.
constexpr ListRange kRanges[] = {
    {EVENT_CREATE, 0, true},        {EVENT_DESTROY, 0, true},     {EVENT_ALARM, 12, false},
    {EVENT_STEP, 16, true},         {EVENT_KEYBOARD, 255, true},  {EVENT_MOUSE, 128, true},
    {EVENT_OTHER, 128, true},       {EVENT_DRAW, 77, true},       {EVENT_KEYPRESS, 255, true},
    {EVENT_KEYRELEASE, 255, true},  {EVENT_GESTURE, 128, true},   {EVENT_PRECREATE, 0, true},
};

void Append(EventObjectList& list, int32_t objectIndex) {
    if (list.count == list.capacity) {
        int32_t grown = list.capacity + 5;
        auto* block = static_cast<int32_t*>(
            MemoryManager::ReAlloc(list.objects, sizeof(int32_t) * grown, __FILE__, __LINE__));
        if (block == nullptr) return;
        list.objects = block;
        list.capacity = grown;
    }
    list.objects[list.count++] = objectIndex;
}

// The order of the arguments does not matter: (3, 7) and (7, 3) both give 0x700000003. The casts
// through uint32_t keep a negative smaller index from sign-extending over the upper half.
int64_t PairKey(int32_t a, int32_t b) {
    int32_t larger = a > b ? a : b;
    int32_t smaller = a > b ? b : a;
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(larger)) << 32) |
                                static_cast<uint32_t>(smaller));
}

bool PairSetWanted() {
    bool physics = false;
    Object_ForEach([&](CObject* o) { physics = physics || o->m_UsesPhysics; });
    return physics || Object_AnyManaged || (GameFunctionMask & (1ull << 57)) != 0;
}

} // namespace

void ObjectLists_Build() {
    ObjectLists_Free();
    int32_t count = Object_Count();
    for (const ListRange& range : kRanges) {
        for (int32_t subtype = 0; subtype <= range.lastSubtype; ++subtype) {
            EventObjectList& list = EventObjectLists[range.type][subtype];
            // Walking the indices upwards is what keeps each list in ascending order; unused
            // indices are skipped.
            for (int32_t index = 0; index < count; ++index) {
                CObject* object = ObjectMap_Find(index);
                if (object == nullptr) continue;
                // The map also holds inherited handlers, so a child without a handler of its own
                // is listed too.
                CEvent* event = object->FindEvent(range.type, subtype);
                if (event != nullptr && (!range.needsCode || event->code != nullptr)) Append(list, index);
            }
        }
    }

    auto start = std::chrono::steady_clock::now();
    bool pairs = PairSetWanted();
    if (pairs) s_pairs = new OpenHashMap<int64_t, bool>(8);
    int32_t withHandlers = 0;
    Object_ForEach([&](CObject* o) {
        bool any = false;
        for (int32_t i = 0; i < o->m_Events.capacity; ++i) {
            const auto& entry = o->m_Events.entries[i];
            // A zero hash marks an empty slot. For a collision event the subtype is the index of
            // the object collided with.
            if (entry.hash == 0 || Event_TypeOfKey(entry.key) != EVENT_COLLISION) continue;
            any = true;
            int32_t target = Event_SubtypeOfKey(entry.key);
            if (CObject* t = ObjectMap_Find(target)) {
                // Both sides are flagged, even when no pair set is built, since the target may
                // have no handler itself.
                t->m_Flags |= OBJFLAG_COLLISION;
                int64_t key = PairKey(o->m_Index, target);
                // Objects 3 and 7 that each handle the other share one key, so the second is not
                // inserted again.
                if (pairs && s_pairs->Find(key) < 0) s_pairs->Insert(key, true);
            }
        }
        if (any) {
            o->m_Flags |= OBJFLAG_COLLISION;
            ++withHandlers;
        }
    });
    auto elapsed = std::chrono::steady_clock::now() - start;
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    int32_t pairCount = s_pairs != nullptr ? s_pairs->count : 0;
    g_RunnerConsole->Output(
        "CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d resizes %d final size %d\n",
        static_cast<double>(micros) / 1e6, static_cast<long long>(micros), count, 0, pairs ? withHandlers : 0, 0,
        pairCount);
}

void ObjectLists_Free() {
    for (auto& row : EventObjectLists) {
        for (EventObjectList& list : row) {
            MemoryManager::Free(list.objects);
            list = EventObjectList{};
        }
    }
    delete s_pairs;
    // The queries test this pointer, so it must not outlive the set.
    s_pairs = nullptr;
}

bool ObjectLists_HasCollisionPair(int32_t a, int32_t b) {
    // Find gives a slot number, and slot 0 is a valid hit.
    return s_pairs != nullptr && s_pairs->Find(PairKey(a, b)) >= 0;
}

void ObjectLists_CollisionPartners(int32_t index, std::vector<int32_t>& partners) {
    partners.clear();
    if (s_pairs == nullptr) return;
    // Entries are scattered over the table, so the walk covers its capacity, not its count.
    for (int32_t i = 0; i < s_pairs->capacity; ++i) {
        const auto& entry = s_pairs->entries[i];
        if (entry.hash == 0) continue;
        const int32_t low = static_cast<int32_t>(static_cast<uint64_t>(entry.key) & 0xFFFFFFFFu);
        const int32_t high = static_cast<int32_t>(static_cast<uint64_t>(entry.key) >> 32);
        if (low == index) partners.push_back(high);
        else if (high == index) partners.push_back(low);
    }
}

int32_t ObjectLists_CountPairsNaming(int32_t index) {
    if (s_pairs == nullptr) return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < s_pairs->capacity; ++i) {
        const auto& entry = s_pairs->entries[i];
        if (entry.hash == 0) continue;
        const int32_t low = static_cast<int32_t>(static_cast<uint64_t>(entry.key) & 0xFFFFFFFFu);
        const int32_t high = static_cast<int32_t>(static_cast<uint64_t>(entry.key) >> 32);
        // A pair of the object with itself counts once, which matches the number of partners
        // listed above.
        if (low == index || high == index) ++count;
    }
    return count;
}
