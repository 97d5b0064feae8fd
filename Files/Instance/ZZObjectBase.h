#pragma once
// The base of every object a script can hold a reference to: structs,
// instances, method values, array holders, weak references, accessors,
// prototypes and the engine objects other subsystems expose. It owns the
// object's members, links it to its prototype and carries the collector's
// bookkeeping.
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Instance/ObjectMemberMap.h"

class CWeakRef;
struct DeferredFreeList;

enum OBJECT_KIND : int32_t {
    OBJKIND_STRUCT = 0,
    OBJKIND_INSTANCE = 1,
    OBJKIND_ACCESSOR = 2,
    OBJKIND_METHOD = 3,
    OBJKIND_PROPERTY = 4,
    OBJKIND_ARRAY = 5,
    OBJKIND_WEAKREF = 6,
    OBJKIND_GCPROXY = 7,
    OBJKIND_SEQUENCE = 8,
    OBJKIND_SEQUENCEINSTANCE = 9,
    OBJKIND_SEQUENCETRACK = 10,
    OBJKIND_ANIMCURVE = 11,
    OBJKIND_ANIMCURVECHANNEL = 12,
    OBJKIND_CURVEPOINT = 13,
    OBJKIND_KEYFRAMESTORE = 14,
    OBJKIND_KEYFRAME = 15,
    OBJKIND_TRACKKEY = 16,
    OBJKIND_TRACKEVALNODE = 18,
    OBJKIND_NINESLICE = 20,
    OBJKIND_FILTERHOST = 21,
    OBJKIND_EFFECTINSTANCE = 22,
    OBJKIND_SKELETONSKIN = 23,
    OBJKIND_AUDIOBUS = 26,
    OBJKIND_AUDIOEFFECT = 27,
    OBJKIND_ZIPFILE = 28,
    OBJKIND_PROTOTYPE = 29,
};
constexpr int32_t OBJKIND_COUNT = 30;

// Object flags.
constexpr uint32_t OBJFLAG_EXTENSIBLE = 0x01u;
constexpr uint32_t OBJFLAG_DISPOSED = 0x02u;
constexpr uint32_t OBJFLAG_CONSTRUCTIBLE = 0x04u;
constexpr uint32_t OBJFLAG_GREY = 0x10u;
constexpr uint32_t OBJFLAG_REMEMBERED = 0x20u;
// A code unit's shared locals object: a root of every collection that holds
// nothing between activations, so what code stores into it needs no
// remembered-set entry in the write barrier (see Code_LocalsHome.cpp).
constexpr uint32_t OBJFLAG_LOCALS_HOME = 0x40u;

// Native hooks of the object model.
using GetOwnPropertyHook = void (*)(ZZObjectBase* object, RValue* out, const char* name);
using DeletePropertyHook = void (*)(ZZObjectBase* object, RValue* out, const char* name, bool strict);
using DefineOwnPropertyHook = int (*)(ZZObjectBase* object, const char* name, RValue* value, bool throwOnReject);
// The compiled-function signature of property getters and setters.
using PropertyRoutine = void (*)(CInstance* self, CInstance* other, RValue* result, int argc, RValue** args);

// The interface declaring the two member lookups.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    virtual RValue* GetVarRef(int32_t id) = 0;
    virtual RValue* GetOwnVarRef(int32_t id) = 0;
};

class ZZObjectBase : public CInstanceBase {
public:
    // What a read or a store of a member and a call of a method look at
    // comes first, within the object's first 64 bytes, one cache line where
    // the object starts a line (the allocator's cells are aligned to their
    // size): its kind, slot array, member map and prototype, and what the
    // write barrier tests. The rest (pool links, hooks, the collector's
    // marks) follows.
    RValue* slots = nullptr;  // optional, indexed directly by slot id
    // Slot id -> member cell, made on first use (or with the object, see
    // AllocWithMemberMap); a pooled object keeps its emptied map, which
    // Alloc hands on or deletes.
    ObjectMemberMap* members = nullptr;
    ZZObjectBase* prototype = nullptr;
    int32_t objectKind = OBJKIND_STRUCT;
    uint32_t flags = OBJFLAG_EXTENSIBLE;
    int32_t generation = 0;
    int32_t defaultSlotKind = KIND_UNSET;
    uint32_t slotCount = 0;
    uint32_t slotCapacity = 0;
    const char* className = nullptr;  // not owned
    ZZObjectBase* next = nullptr;  // pool list links (only while pooled)
    ZZObjectBase* prev = nullptr;
    GetOwnPropertyHook getOwnProperty = nullptr;
    DeletePropertyHook deleteProperty = nullptr;
    DefineOwnPropertyHook defineOwnProperty = nullptr;
    CWeakRef** weakRefs = nullptr;
    uint32_t weakRefCount = 0;
    uint32_t markEpoch = 0;
    uint32_t createEpoch = 0;
    int32_t gcSlot = -1;

    ZZObjectBase(uint32_t slotCount, int32_t defaultSlotKind);
    ~ZZObjectBase() override;
    ZZObjectBase(const ZZObjectBase&) = delete;
    ZZObjectBase& operator=(const ZZObjectBase&) = delete;

    // Member cell for a slot id, searching the prototype chain, adding an own
    // cell when absent; a "Property" found yields its getter's result.
    RValue* GetVarRef(int32_t id) override;
    // Member cell for a slot id in the own member map, added when absent.
    RValue* GetOwnVarRef(int32_t id) override;
    // Collector hooks.
    virtual bool Mark(uint32_t* bits, int32_t bitCount);
    virtual bool MarkVisited(uint32_t* bits, int32_t bitCount);
    virtual void MarkChildrenVisited(uint32_t* bits, int32_t bitCount);
    virtual void Free();
    virtual void FreeDeferred(DeferredFreeList* list);
    // Main thread, before the object is freed. A kind whose override does
    // more than clear its weak references is named in
    // ObjectKind_ClearsMoreWhenFreed: the collector frees the others unread.
    virtual void ClearWeakRefs();
    virtual RValue* FindDisposeHandler();
    // Where the root container keeps the object's place when it registers it
    // one after another with its kind (instances); null: it goes in the set.
    virtual int32_t* RootPlace() const { return nullptr; }

    // A ready object of the kind with a collector slot, from the kind's pool when it has one.
    static ZZObjectBase* Alloc(uint32_t slotCount, int32_t defaultSlotKind, int32_t objectKind, bool allocateSlots);
    // As Alloc without a slot array, for a caller that adds members at once:
    // the object comes with an empty member map, the one its pooled life
    // kept when it had one, so that making and freeing a struct again and
    // again makes and deletes no map.
    static ZZObjectBase* AllocWithMemberMap(uint32_t slotCount, int32_t defaultSlotKind, int32_t objectKind);
    // Frees an object now (main thread); kinds 0, 2 and 4 go to their pool.
    static void Release(ZZObjectBase* object);
    // The collector thread's release into its deferred list.
    static void ReleaseDeferred(ZZObjectBase* object, DeferredFreeList* list);
    // Releases slots and members (cells to the list, or the global free list).
    static void FreeContents(ZZObjectBase* object, DeferredFreeList* list);
    // Deletes every pooled object of every kind.
    static void PurgeFreeLists();
    // Queues an object for marking (the collector's grey stack).
    static void QueueMark(ZZObjectBase* object, ZZObjectBase* container, bool force);

    static RValue* FindOwnSlot(const ZZObjectBase* object, int32_t id);
    // The own cell of a slot id, added (as AddOwnSlot adds it) when missing.
    // Inline, so that a store into one of a small map's few members searches
    // them in place.
    RValue* FindOrAddOwnSlot(int32_t id) {
        if (members != nullptr) {
            if (RValue* cell = members->Find(id)) return cell;
        }
        return AddOwnSlot(id);
    }
    // A new own cell of the default kind for an id the object holds no own
    // cell for, last in member order; null when no cell could be made.
    RValue* AddOwnSlot(int32_t id);
    // The prototype's own cell for the id when it holds a "Property" object:
    // a store to a member the object lacks goes to that property's setter.
    RValue* InheritedPropertyCell(int32_t id) const;
    void CreateMemberMap();
    bool HasMember(const char* name);
    RValue* FindMember(const char* name);
    // The own member of a slot id, as FindMember finds it: in the slot array
    // where the object has one, else in its member map; null when missing.
    RValue* FindMemberById(int32_t id);
    RValue* GetOrAddMember(const char* name);
    static void CopyMembers(ZZObjectBase* destination, const ZZObjectBase* source);
    bool IsExtensible() const { return (flags & OBJFLAG_EXTENSIBLE) != 0; }

    // Member definition: each stores one value with its attributes; nothing
    // happens on an object that is not extensible.
    void AddObject(const char* name, ZZObjectBase* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddObjectAt(int32_t id, ZZObjectBase* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddBool(const char* name, bool value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddBoolAt(int32_t id, bool value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddInt(const char* name, int32_t value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddIntAt(int32_t id, int32_t value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddReal(const char* name, double value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddRealAt(int32_t id, double value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddInt64(const char* name, int64_t value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddInt64At(int32_t id, int64_t value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddString(const char* name, const char* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddStringAt(int32_t id, const char* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddPointer(const char* name, void* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddPointerAt(int32_t id, void* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddValue(const char* name, const RValue* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddValueAt(int32_t id, const RValue* value, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddNull(const char* name, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    void AddNullAt(int32_t id, uint32_t attributes = RVFLAG_MEMBER_DEFAULT);
    static void AddNativeProperty(ZZObjectBase* object, const char* name, bool shared, PropertyRoutine getter,
                                  PropertyRoutine setter, uint32_t attributes);

    static void AddWeakRef(ZZObjectBase* object, CWeakRef* weakRef);
    static void RemoveWeakRef(ZZObjectBase* object, CWeakRef* weakRef);

private:
    // The cell a definition stores into: the slot of the slot array when
    // there is one, else the own member cell.
    RValue* DefinitionCell(int32_t id);
};

// Whether an object of the kind lets go of others when freed (its
// ClearWeakRefs override: an instance leaves the frame's lists, a weak
// reference its target's list, an effect instance its host, a sequence track
// the track registry, a curve the curve table), as the kind is when the object
// takes its collector slot.
inline bool ObjectKind_ClearsMoreWhenFreed(int32_t kind) {
    return kind == OBJKIND_INSTANCE || kind == OBJKIND_WEAKREF || kind == OBJKIND_EFFECTINSTANCE ||
           kind == OBJKIND_SEQUENCETRACK || kind == OBJKIND_ANIMCURVE;
}

// Routine signatures name the running self CInstance although it may be any
// script object; CInstance derives from ZZObjectBase as its first base.
inline ZZObjectBase* ObjectOf(CInstance* p) { return reinterpret_cast<ZZObjectBase*>(p); }
inline CInstance* AsInstance(ZZObjectBase* p) { return reinterpret_cast<CInstance*>(p); }
