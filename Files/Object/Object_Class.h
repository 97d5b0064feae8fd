#pragma once
// Object definitions: what instances are made from. The object table holds
// one CObject per object index of the game file's OBJT chunk plus one
// internal object; each object has a completed event map (own handlers,
// then inherited and spread ones, resolved once at load so that dispatch
// never walks the parent chain) and two lists of its instances. At game
// start the per-event object lists are built: for every event type and
// subtype, the objects whose map has a handler, in ascending index order.
#include <cstdint>
#include <vector>

#include "Files/Object/EventType.h"
#include "Platform/OpenHashMap.h"

class CCode;
class CInstance;

// CObject flags.
constexpr uint32_t OBJFLAG_SOLID = 0x1u;
constexpr uint32_t OBJFLAG_VISIBLE = 0x2u;
constexpr uint32_t OBJFLAG_PERSISTENT = 0x4u;
constexpr uint32_t OBJFLAG_COLLISION = 0x8u;         // takes part in collision events
constexpr uint32_t OBJFLAG_IN_TREES = 0x10u;         // instances may enter the collision trees
constexpr uint32_t OBJFLAG_COLLISION_CHILD = 0x20u;  // collision target through a child
constexpr uint32_t OBJFLAG_SPREAD_DONE = 0x40u;      // collision handlers already spread
constexpr uint32_t OBJFLAG_MANAGED = 0x80u;

// Only indices below this can name a parent.
constexpr int32_t OBJECT_MAX_PARENT_INDEX = 99999;

// One handler. Inherited and spread handlers are the ancestor's record
// itself, so the owner stays the object that defined it. The defining
// object frees the record and its code unit together.
class CEvent {
public:
    CCode* code = nullptr;
    int32_t owner = -1;
    CEvent* nextOwned = nullptr;  // the owner's list of the records it frees

    // Creates the code unit for a code index (-1, or a game file without
    // code: none). Always succeeds.
    bool LoadFromChunk(int32_t codeIndex);
    // Nothing to prepare; kept for the timeline and object preparation.
    bool Compile() { return true; }
    // Runs the code with self and other (nothing without code);
    // `argument_relative` reads false while it runs.
    void Execute(CInstance* self, CInstance* other);
};

struct CObjectInstanceList;

struct CObjectInstanceNode {
    CObjectInstanceNode* next = nullptr;
    CObjectInstanceNode* prev = nullptr;
    CInstance* instance = nullptr;
    CObjectInstanceList* list = nullptr;  // the list holding the node; null: free
};

// A list of instance nodes; new instances are appended at the end.
struct CObjectInstanceList {
    CObjectInstanceNode* first = nullptr;
    CObjectInstanceNode* last = nullptr;
    int32_t count = 0;

    // Appends the instance in `own` (one of the instance's built-in nodes)
    // when that node is free, else in a node of its own.
    void Append(CInstance* instance, CObjectInstanceNode* own);
    // Removes the first node holding the instance; false when none does.
    bool Remove(CInstance* instance);
    // Removes a node this list holds.
    void RemoveNode(CObjectInstanceNode* node);
    void Clear();
};

struct ObjectShapePoint {
    float x, y;
};

class CObject {
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Back to the state of a new object: no name, flags visible and 0x10,
    // sprite -1, depth 0, parent -1, mask -1, empty lists and map.
    void Clear();
    // Fills the object from its OBJT record (`record` points into the game
    // image; `image` bounds every read). False on a record that does not
    // fit the image (the file is damaged).
    bool LoadFromChunk(const uint8_t* record, const uint8_t* imageBegin, const uint8_t* imageEnd);

    // The handler of the completed map (own, inherited or spread), or null.
    // Subtype 0 of every type (create, destroy, clean-up, the normal step
    // and draw: what each instance asks for) is answered from a copy taken
    // once per object rather than searched for each instance.
    CEvent* FindEvent(int32_t type, int32_t subtype) const {
        if (subtype != 0 || static_cast<uint32_t>(type) >= static_cast<uint32_t>(EVENT_TYPE_COUNT))
            return SearchEvent(type, subtype);
        if (m_FirstSubtypesCount != m_Events.count) CopyFirstSubtypes();
        return m_FirstSubtypes[type];
    }
    bool HasEvent(int32_t type, int32_t subtype) const { return FindEvent(type, subtype) != nullptr; }
    // True when the copy of subtype 0's handlers is up to date and tells
    // there is no handler for (type, subtype): subtype 0 has none in the
    // copy, another subtype none of its type at all. Answered without a
    // call, false when unsure.
    bool SurelyLacksEvent(int32_t type, int32_t subtype) const {
        if (static_cast<uint32_t>(type) >= static_cast<uint32_t>(EVENT_TYPE_COUNT) || m_FirstSubtypesCount != m_Events.count)
            return false;
        return subtype == 0 ? m_FirstSubtypes[type] == nullptr : (m_TypesHandled & (1u << type)) == 0;
    }
    // The handler only when this object defined it.
    CEvent* FindOwnEvent(int32_t type, int32_t subtype) const;
    // Whether `index` is this object's parent, grandparent or a further
    // ancestor; an object is not its own descendant.
    bool IsDescendantOf(int32_t index) const;
    // Joins (leaves) the instance lists of this object and the all-instances
    // lists of every ancestor.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    // Leaves them for good: every node of the instance goes, however often
    // the lists hold it.
    void RemoveInstanceEverywhere(CInstance* instance);
    // Sets OBJFLAG_COLLISION_CHILD here and down the children, stopping at an
    // object that already has 0x08 or 0x20.
    void MarkCollisionChildren();

    char* m_pName = nullptr;  // owned
    CObject* m_pParent = nullptr;
    OpenHashMap<int32_t, CObject*> m_Children{4};
    OpenHashMap<int64_t, CEvent*> m_Events{8};
    // The records this object defined (the map may share them with others).
    CEvent* m_pOwnEvents = nullptr;
    ObjectShapePoint* m_pShapePoints = nullptr;  // owned
    bool m_UsesPhysics = false;
    bool m_Sensor = false;
    bool m_Awake = true;
    bool m_Kinematic = false;
    int32_t m_ShapeKind = 0;
    int32_t m_CollisionGroup = 0;
    float m_Density = 0;
    float m_Restitution = 0;
    float m_LinearDamping = 0;
    float m_AngularDamping = 0;
    float m_Friction = 0.2f;
    int32_t m_ShapePointCount = 0;
    // The live instances whose object is exactly this one.
    CObjectInstanceList m_Instances;
    // The instances of this object and of every descendant.
    CObjectInstanceList m_InstancesRecursive;
    uint32_t m_Flags = 0;
    int32_t m_SpriteIndex = -1;
    int32_t m_Depth = 0;
    int32_t m_ParentIndex = -1;
    int32_t m_MaskIndex = -1;
    int32_t m_Index = 0;

private:
    CEvent* SearchEvent(int32_t type, int32_t subtype) const;
    void CopyFirstSubtypes() const;

    // The handlers of subtype 0 by type, and the types with a handler of
    // any subtype (bit `type`), valid while the event map holds the count
    // it held when they were copied (entries are only ever added to it, and
    // emptying it drops the copy).
    mutable CEvent* m_FirstSubtypes[EVENT_TYPE_COUNT] = {};
    mutable uint32_t m_TypesHandled = 0;
    mutable int32_t m_FirstSubtypesCount = -1;
};

// ---- The object table ----

// Creates the empty table; the object count becomes 0.
void Object_InitMap();
// The OBJT chunk reader: every record, the event maps, the internal object.
bool Object_Load(uint8_t* data, uint32_t size, uint8_t* image);
// Only logs the object count on the start-up trace console.
bool Object_Prepare();
CObject* ObjectMap_Find(int32_t index);
bool Object_Exists(int32_t index);
// "<undefined>" when there is no such object.
const char* Object_GetName(int32_t index);
// The first object in table order with exactly that name, -1 when none.
int32_t Object_FindByName(const char* name);
// Every object index except the internal ones, in table order; the caller
// frees the array with MemoryManager::Free. Returns the count.
int32_t Object_ListIndices(int32_t** out);
// Puts an object into the table under its index (the loader's step; the
// count is set apart with Object_SetCount).
void Object_TableInsert(CObject* object);
// Object indices handed out (holes and the internal object included).
int32_t Object_Count();
void Object_SetCount(int32_t count);
// The object of temporary instances that run code with no real instance.
int32_t Object_InternalIndex();
// The handler of that object and the index of its owner (the given index
// when there is none).
CEvent* Object_FindEvent(int32_t index, int32_t type, int32_t subtype, int32_t* ownerOut);
// Empties both instance lists of every object (before a saved game loads).
void Object_ClearInstanceLists();
void Object_Delete(int32_t index);
void Object_FreeAll();
// Visits every object in table order.
void Object_ForEachRaw(void (*visit)(CObject*, void*), void* context);
template <typename F>
void Object_ForEach(F visit) {
    Object_ForEachRaw([](CObject* o, void* c) { (*static_cast<F*>(c))(o); }, &visit);
}

// Links parents, merges inherited handlers and spreads collision handlers;
// run once after every record is read.
void Object_PrepareEventMaps();

// ---- Per-event object lists ----

struct EventObjectList {
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t* objects = nullptr;  // ascending object indices
};
extern EventObjectList EventObjectLists[EVENT_TYPE_COUNT][EVENT_SUBTYPE_COUNT];

// Builds the lists and the collision participation (once at game start).
void ObjectLists_Build();
void ObjectLists_Free();
// Whether the pair of objects has a collision handler in either direction
// (only meaningful when the pair set was built).
bool ObjectLists_HasCollisionPair(int32_t a, int32_t b);
// The objects paired with `index` by a collision handler in either direction
// (itself when it has one against itself), in the pair set's order.
void ObjectLists_CollisionPartners(int32_t index, std::vector<int32_t>& partners);
// The number of pairs that name `index` on either side.
int32_t ObjectLists_CountPairsNaming(int32_t index);
