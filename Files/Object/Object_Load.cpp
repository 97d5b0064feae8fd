// The OBJT chunk reader: object records with their physics settings and
// event lists, then the completion of every event map (parents, inherited
// handlers, collision handlers spread over the children of their targets)
// and the internal object.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Object/Object_Class.h"
#include "Files/Runner/GameFile.h"
#include "Files/Runner/GameFileChunks.h"
#include "Platform/MemoryManager.h"

// The internal object's index, kept by the table (Object_Class.cpp).
void Object_SetInternalIndex(int32_t index);

// Bit 0x80000000 of sprite fields that carry it as a marker, ORed together.
uint32_t Object_SpriteMarkerWord = 0;
// Some object is managed.
bool Object_AnyManaged = false;

namespace {

// Runs during static initialisation, so the reader is registered without any call from here.
static ChunkReaderRegistration s_reader("OBJT", ChunkPass::Main, Object_Load);

// A bounds-checked reader of 32-bit words at file offsets.
struct ImageReader {
    ByteRange image;
    // Stays false once a read fails, so a caller can read a run of fields and test it once at the
    // end.
    bool ok = true;

    uint32_t U32(uint64_t offset) {
        uint32_t value = 0;
        if (!image.U32(offset, &value)) ok = false;
        return value;
    }
    int32_t I32(uint64_t offset) { return static_cast<int32_t>(U32(offset)); }
    float F32(uint64_t offset) {
        // ReadF32LE takes a bare pointer and checks nothing, so the four bytes are tested first.
        if (!image.Holds(offset, 4)) {
            ok = false;
            return 0;
        }
        return ReadF32LE(image.begin + offset);
    }
};

// Follows three levels of absolute file offsets from the type table at `at`: one list for each
// event type, its records, and the first action of each record, which holds the code index. False
// on a bad offset or failed allocation; events linked until then stay on the object.
bool LoadEvents(CObject* object, ImageReader& in, uint64_t at) {
    uint32_t typeCount = in.U32(at);
    // The product is 64 bits wide: a damaged typeCount of 0x40000000 would need 0 bytes in 32-bit
    // arithmetic, but needs 0x100000000 here and is refused.
    if (!in.ok || !in.image.Holds(at + 4, 4ull * typeCount)) return false;
    for (uint32_t type = 0; type < typeCount; ++type) {
        uint32_t listOffset = in.U32(at + 4 + 4ull * type);
        // A zero offset marks a type without events.
        if (listOffset == 0) continue;
        uint32_t eventCount = in.U32(listOffset);
        if (!in.ok || !in.image.Holds(listOffset + 4ull, 4ull * eventCount)) return false;
        for (uint32_t e = 0; e < eventCount; ++e) {
            uint32_t record = in.U32(listOffset + 4ull + 4ull * e);
            int32_t subtype = in.I32(record);
            uint32_t actionCount = in.U32(record + 4ull);
            // Stays -1 for a record without actions. Such an event still enters the map and so
            // still hides an inherited handler for its key.
            int32_t codeIndex = -1;
            if (actionCount > 0) {
                uint32_t action = in.U32(record + 8ull);
                codeIndex = in.I32(action + 32ull);
            }
            // One test covers the reads of the record and its action, before anything is allocated
            // for them.
            if (!in.ok) return false;
            auto* event = new (std::nothrow) CEvent();
            if (event == nullptr) return false;
            event->owner = object->m_Index;
            event->LoadFromChunk(codeIndex);
            // This list holds just the events created for this object. m_Events later also
            // receives pointers to events of other objects, so it can't tell whose they are.
            event->nextOwned = object->m_pOwnEvents;
            object->m_pOwnEvents = event;
            object->m_Events.Insert(Event_Key(static_cast<int32_t>(type), subtype), event);
        }
    }
    return true;
}

// Walks up to the object itself: a parent chain that comes back to its start.
bool InParentCycle(const CObject* object) {
    // The bound ends a walk that enters a cycle the object isn't part of. With 1 -> 2 -> 3 -> 2,
    // the walk from 1 never meets 1 again and stops when the steps run out; the walk from 2 finds
    // the cycle.
    int32_t steps = Object_Count() + 1;
    for (const CObject* o = object->m_pParent; o != nullptr && steps-- > 0; o = o->m_pParent)
        if (o == object) return true;
    return false;
}

// Copies into the object's map each handler its ancestors have and it lacks. The nearest ancestor
// comes first, so its handler wins over one further up. Event pointers are shared, with owner
// unchanged. The walk needs linked parents and chains without cycles; it gives the same result
// whether or not an ancestor has been merged already.
void MergeInheritedEvents(CObject* object) {
    for (CObject* ancestor = object->m_pParent; ancestor != nullptr; ancestor = ancestor->m_pParent) {
        for (int32_t i = 0; i < ancestor->m_Events.capacity; ++i) {
            const auto& entry = ancestor->m_Events.entries[i];
            // A hash of 0 marks an empty slot, which is why the loop runs over capacity and not
            // over a count.
            if (entry.hash != 0 && object->m_Events.Find(entry.key) < 0)
                object->m_Events.Insert(entry.key, entry.value);
        }
    }
}

// A copy of one collision handler of the map, taken before the map is changed.
struct CollisionEntry {
    int32_t target;
    CEvent* event;
};

// A growable array of 256 entries that doubles when full.
struct CollisionEntries {
    CollisionEntry* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // Only the array is released; the events stay in the objects' lists.
    ~CollisionEntries() { MemoryManager::Free(items); }
    void Add(int32_t target, CEvent* event) {
        if (count == capacity) {
            int32_t grown = capacity == 0 ? 256 : capacity * 2;
            auto* block = static_cast<CollisionEntry*>(
                MemoryManager::ReAlloc(items, sizeof(CollisionEntry) * grown, __FILE__, __LINE__));
            if (block == nullptr) return;
            items = block;
            capacity = grown;
        }
        items[count++] = CollisionEntry{target, event};
    }
};

// Gives the object the target's handler for each descendant of the target it has no handler for.
// If 7 and 9 are children of target 5 and the object handles 7 itself, 9 and its children get the
// event of 5, while the descent stops at 7.
void SpreadToChildren(CObject* object, const CObject* target, CEvent* event) {
    for (int32_t i = 0; i < target->m_Children.capacity; ++i) {
        const auto& entry = target->m_Children.entries[i];
        if (entry.hash == 0 || entry.value == nullptr) continue;
        CObject* child = entry.value;
        int64_t key = Event_Key(EVENT_COLLISION, child->m_Index);
        // An existing handler also ends this branch: the children below it belong to that nearer
        // handler.
        if (object->m_Events.Find(key) >= 0) continue;
        object->m_Events.Insert(key, event);
        SpreadToChildren(object, child, event);
    }
}

void SpreadCollisionEvents(CObject* object) {
    // An object is reached both from the pass over all objects and through its children, but is
    // worked on once.
    if ((object->m_Flags & OBJFLAG_SPREAD_DONE) != 0) return;
    // Guards the recursion through the parent as well.
    object->m_Flags |= OBJFLAG_SPREAD_DONE;
    CObject* parent = object->m_pParent;
    // The parent goes first, whatever order the objects are visited in, because its finished map
    // is copied from below.
    if (parent != nullptr) SpreadCollisionEvents(parent);

    // Spreading inserts into the map this loop scans, so the handlers are collected before the
    // first insertion.
    CollisionEntries collected;
    for (int32_t i = 0; i < object->m_Events.capacity; ++i) {
        const auto& entry = object->m_Events.entries[i];
        if (entry.hash == 0 || Event_TypeOfKey(entry.key) != EVENT_COLLISION) continue;
        int32_t target = Event_SubtypeOfKey(entry.key);
        CObject* targetObject = ObjectMap_Find(target);
        // A missing target or one without children has nothing to spread.
        if (targetObject != nullptr && targetObject->m_Children.count > 0) collected.Add(target, entry.value);
    }
    // The order of the entries doesn't matter: every child has one parent, so its nearest handled
    // ancestor is the only one whose descent reaches it.
    for (int32_t i = 0; i < collected.count; ++i)
        SpreadToChildren(object, ObjectMap_Find(collected.items[i].target), collected.items[i].event);

    // Runs after the object's own spreading, so those handlers keep precedence and the parent only
    // fills the gaps. Handlers for targets that don't exist are passed over.
    if (parent != nullptr) {
        for (int32_t i = 0; i < parent->m_Events.capacity; ++i) {
            const auto& entry = parent->m_Events.entries[i];
            if (entry.hash == 0 || Event_TypeOfKey(entry.key) != EVENT_COLLISION) continue;
            if (!Object_Exists(Event_SubtypeOfKey(entry.key))) continue;
            if (object->m_Events.Find(entry.key) < 0) object->m_Events.Insert(entry.key, entry.value);
        }
    }
}

// Takes the index after the last slot: with a count of 40 it becomes object 40, named
// "__ZZInternalObject__40", and the count grows to 41. Object_Load calls it last, so the passes
// that complete the event maps don't visit it.
void CreateInternalObject() {
    int32_t index = Object_Count();
    auto* object = new (std::nothrow) CObject(index);
    if (object == nullptr) return;
    char name[64];
    std::snprintf(name, sizeof name, "__ZZInternalObject__%d", index);
    object->m_pName = MemoryManager_StrDup(name);
    Object_TableInsert(object);
    Object_SetCount(index + 1);
    Object_SetInternalIndex(index);
}

} // namespace

// Creates code only for a real index and when code is present; otherwise the event is kept without
// it.
bool CEvent::LoadFromChunk(int32_t codeIndex) {
    if (codeIndex != -1 && CodePresent) code = new CCode(codeIndex, 0);
    return true;
}

// Fills the object from its record, except for the name reference in the first word, which
// Object_Load resolves. Reads are checked against the whole image, because the event lists are
// reached by file offsets.
bool CObject::LoadFromChunk(const uint8_t* record, const uint8_t* imageBegin, const uint8_t* imageEnd) {
    Clear();
    ImageReader in{ByteRange{imageBegin, imageEnd}};
    uint64_t at = static_cast<uint64_t>(record - imageBegin);
    int32_t sprite = in.I32(at + 4);
    // The marker counts only while bits 28 to 30 are clear: 0x80000005 becomes sprite 5, while -1
    // (0xFFFFFFFF) has those bits set and stays -1.
    if ((static_cast<uint32_t>(sprite) & 0x70000000u) == 0 && (static_cast<uint32_t>(sprite) & 0x80000000u) != 0) {
        Object_SpriteMarkerWord |= 0x80000000u;
        sprite = static_cast<int32_t>(static_cast<uint32_t>(sprite) & 0x7FFFFFFFu);
    }
    m_SpriteIndex = sprite;
    auto setFlag = [&](uint32_t flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); };
    setFlag(OBJFLAG_VISIBLE, in.U32(at + 8) != 0);
    bool managed = in.U32(at + 12) != 0;
    setFlag(OBJFLAG_MANAGED, managed);
    // Only ever set here, so one managed object is enough and later ones that aren't managed don't
    // undo it.
    if (managed) Object_AnyManaged = true;
    setFlag(OBJFLAG_SOLID, in.U32(at + 16) != 0);
    m_Depth = in.I32(at + 20);
    setFlag(OBJFLAG_PERSISTENT, in.U32(at + 24) != 0);
    m_ParentIndex = in.I32(at + 28);
    m_MaskIndex = in.I32(at + 32);
    // Without the physics block the event table follows the 36 fixed bytes directly.
    uint64_t events = at + 36;
    if (BytecodeVersion >= 6) {
        m_UsesPhysics = in.U32(at + 36) != 0;
        m_Sensor = in.U32(at + 40) != 0;
        m_ShapeKind = in.I32(at + 44);
        m_Density = in.F32(at + 48);
        m_Restitution = in.F32(at + 52);
        m_CollisionGroup = in.I32(at + 56);
        m_LinearDamping = in.F32(at + 60);
        m_AngularDamping = in.F32(at + 64);
        int32_t points = in.I32(at + 68);
        // The shape points follow the fixed physics fields, which are 12 bytes longer from
        // bytecode 9 on. With 4 points, 32 bytes, the events start at 104 in bytecode 6 to 8 and
        // at 116 from 9 on.
        uint64_t pointsAt = at + 72;
        if (BytecodeVersion >= 9) {
            m_Friction = in.F32(at + 72);
            m_Awake = in.U32(at + 76) != 0;
            m_Kinematic = in.U32(at + 80) != 0;
            pointsAt = at + 84;
        }
        // The sign is tested before the cast, and the range before the allocation, so a damaged
        // count can't ask for more points than the file holds.
        if (!in.ok || points < 0 || !in.image.Holds(pointsAt, 8ull * static_cast<uint32_t>(points))) return false;
        if (points > 0) {
            m_pShapePoints = static_cast<ObjectShapePoint*>(
                MemoryManager::Alloc(sizeof(ObjectShapePoint) * points, __FILE__, __LINE__, false));
            if (m_pShapePoints == nullptr) return false;
            for (int32_t p = 0; p < points; ++p) {
                m_pShapePoints[p].x = in.F32(pointsAt + 8ull * p);
                m_pShapePoints[p].y = in.F32(pointsAt + 8ull * p + 4);
            }
        }
        m_ShapePointCount = points;
        events = pointsAt + 8ull * static_cast<uint32_t>(points);
    }
    if (!in.ok) return false;
    return LoadEvents(this, in, events);
}

// Three passes whose order matters: every parent and child link is set, then handlers are
// inherited along the parents, then collision handlers are spread over the children. Parent chains
// must be free of cycles, which Object_Load checks first.
void Object_PrepareEventMaps() {
    Object_ForEach([](CObject* o) {
        // An index outside this range means the object has no parent.
        if (o->m_ParentIndex < 0 || o->m_ParentIndex > OBJECT_MAX_PARENT_INDEX) return;
        CObject* parent = ObjectMap_Find(o->m_ParentIndex);
        if (parent == nullptr) return;
        o->m_pParent = parent;
        parent->m_Children.Insert(o->m_Index, o);
    });
    Object_ForEach([](CObject* o) { MergeInheritedEvents(o); });
    // Only the collision pass is timed.
    auto start = std::chrono::steady_clock::now();
    Object_ForEach([](CObject* o) { SpreadCollisionEvents(o); });
    long elapsed = static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    g_RunnerConsole->Output("Collision Event time(microsecs)=%ld\n", elapsed);
}

bool Object_Load(uint8_t* data, uint32_t size, uint8_t*) {
    ByteRange image = GameImage_Range();
    ByteRange chunk{data, data + size};
    uint32_t count = 0;
    if (!chunk.U32(0, &count) || !chunk.Holds(4, 4ull * count)) {
        GameFile_ReportDamage("OBJT object list outside the chunk");
        return false;
    }
    // Set before the cycle test, which takes its step limit from the count. Empty slots are
    // counted too.
    Object_SetCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = ReadU32LE(data + 4 + 4ull * i);
        // An empty slot keeps its index, so the objects after it keep theirs.
        if (offset == 0) continue;
        auto* object = new (std::nothrow) CObject(static_cast<int32_t>(i));
        if (object == nullptr) return false;
        const char* name = nullptr;
        // The 36 fixed bytes are tested first, since the name reference is then read without a
        // check of its own.
        if (!image.Holds(offset, 36) || !object->LoadFromChunk(image.begin + offset, image.begin, image.end) ||
            !GameImage_Text(ReadU32LE(image.begin + offset), &name)) {
            // The object isn't in the table yet, so it is deleted here; those inserted before it
            // remain.
            delete object;
            GameFile_ReportDamage("OBJT record %u outside the file", i);
            return false;
        }
        object->m_pName = MemoryManager_StrDup(name);
        Object_TableInsert(object);
    }
    bool cycle = false;
    int32_t cycleIndex = -1;
    // These links serve the cycle test alone and leave the children maps untouched.
    Object_ForEach([&](CObject* o) {
        if (o->m_ParentIndex < 0 || o->m_ParentIndex > OBJECT_MAX_PARENT_INDEX) return;
        o->m_pParent = ObjectMap_Find(o->m_ParentIndex);
    });
    Object_ForEach([&](CObject* o) {
        if (!cycle && InParentCycle(o)) {
            cycle = true;
            cycleIndex = o->m_Index;
        }
    });
    // Cleared on both outcomes, so Object_PrepareEventMaps starts from unlinked objects.
    Object_ForEach([](CObject* o) { o->m_pParent = nullptr; });
    // Must stop the load here: merging and spreading follow the parents without a step limit.
    if (cycle) {
        GameFile_ReportDamage("OBJT object %d (%s) is its own ancestor", cycleIndex, Object_GetName(cycleIndex));
        return false;
    }
    Object_PrepareEventMaps();
    CreateInternalObject();
    return true;
}
