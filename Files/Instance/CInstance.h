#pragma once
// The game-object instance: one instance of an object definition placed in
// the current room. It is also a script object (kind 1): its own variables
// live in the base's member storage and the collector owns it. Here: the
// record and its flag word, the binding to an object, ids and the id map,
// copy, object change, activation and teardown.
#include <cstddef>
#include <cstdint>
#include <new>

#include "Files/Code/GCHooks.h"
#include "Files/Instance/ZZObjectBase.h"
#include "Files/Object/Object_Class.h"

class BufferStateStream;
class CCode;
class CInstance;
class CObject;
class CPath;
class CSprite;
class tagIConsole;

// CInstanceFlags.
constexpr uint32_t INSTFLAG_MARKED = 0x1u;
constexpr uint32_t INSTFLAG_DEACTIVATED = 0x2u;
constexpr uint32_t INSTFLAG_CREATED = 0x4u;
constexpr uint32_t INSTFLAG_BBOX_DIRTY = 0x8u;
constexpr uint32_t INSTFLAG_VISIBLE = 0x10u;
constexpr uint32_t INSTFLAG_SOLID = 0x20u;
constexpr uint32_t INSTFLAG_PERSISTENT = 0x40u;
constexpr uint32_t INSTFLAG_CLEANED_UP = 0x80u;
constexpr uint32_t INSTFLAG_SKIP_CREATE = 0x100u;
constexpr uint32_t INSTFLAG_PRECISE = 0x200u;
constexpr uint32_t INSTFLAG_ON_LAYER = 0x400u;
constexpr uint32_t INSTFLAG_TIMELINE_RUNNING = 0x800u;
constexpr uint32_t INSTFLAG_TIMELINE_LOOP = 0x1000u;
constexpr uint32_t INSTFLAG_OUTSIDE_ROOM = 0x2000u;
constexpr uint32_t INSTFLAG_UNTRANSFORMED = 0x4000u;
constexpr uint32_t INSTFLAG_IN_COLLISION_TREE = 0x8000u;
constexpr uint32_t INSTFLAG_FROM_SEQUENCE = 0x10000u;
constexpr uint32_t INSTFLAG_IN_SEQUENCE = 0x20000u;
constexpr uint32_t INSTFLAG_OBJECT_CHANGE_PENDING = 0x40000u;
constexpr uint32_t INSTFLAG_IN_DEACTIVE_LIST = 0x80000u;
constexpr uint32_t INSTFLAG_DESTROY_PENDING = 0x100000u;
constexpr uint32_t INSTFLAG_MANAGED = 0x200000u;
constexpr uint32_t INSTFLAG_DESTROY_EVENT_WANTED = 0x400000u;
constexpr uint32_t INSTFLAG_SEQUENCE_CONTROLLED = 0x800000u;
constexpr uint32_t INSTFLAG_DRAWN_BY_SEQUENCE = 0x1000000u;
constexpr uint32_t INSTFLAG_GUI_TREE_1 = 0x2000000u;
constexpr uint32_t INSTFLAG_GUI_TREE_2 = 0x4000000u;
// Unlink has told the collector the instance is in no list, so that the
// sweep frees it unread: every path that links it again tells the collector
// (Instance_NoteLinked). Set whenever the collector's record of it is; it may
// outlast that record (a weak reference clears the record alone). An
// instance with it set has no object: every path that gives an instance an
// object tells the collector, so lists that only take instances with an
// object (the collision dirty and event lists) need not.
constexpr uint32_t INSTFLAG_NOTED_UNLINKED = 0x8000000u;
// Marked, deactivated or destroy pending: the instance takes part in no
// pass, query or count.
constexpr uint32_t INSTFLAG_INACTIVE_MASK = 0x100003u;
// The same, or an object change pending.
constexpr uint32_t INSTFLAG_INACTIVE_OR_CHANGING_MASK = 0x140003u;
inline bool Instance_FlagsActive(uint32_t flags) { return (flags & INSTFLAG_INACTIVE_MASK) == 0; }

// Path and timeline state, made the first time any of it is written.
struct InstancePathTimeline {
    int32_t i_pathindex = -1;
    float i_pathposition = 0;
    float i_pathpositionprevious = 0;
    float i_pathspeed = 0;
    float i_pathscale = 0;
    float i_pathorientation = 0;
    int32_t i_pathend = 0;
    float i_pathxstart = 0;
    float i_pathystart = 0;
    // The step of the path's computed list the last position lookup used: a
    // hint that saves the search, never saved, stale after any path edit.
    int32_t i_pathsegment = -1;
    int32_t i_timelineindex = -1;
    float i_timelineprevposition = 0;
    float i_timelineposition = 0;
    float i_timelinespeed = 1.0f;
};

// The twelve alarm counters, made the first time one is set to anything
// but -1 (most instances never set one).
struct InstanceAlarms {
    int32_t ticks[12];
};

// A node of one of the collision index's circular lists (the dirty list and
// the collision-event list); detached when both links are null.
struct CollisionListNode {
    CollisionListNode* next = nullptr;
    CollisionListNode* prev = nullptr;
};

// What few instances ever set, made the first time one of it is: the room's
// creation and pre-create code, the object whose lists a pending object
// change must still leave, the physics body, the owning sequence instance
// and the frame a rollback game destroyed the instance in. Owned by the
// instance; a copy (Assign) takes the room's code alone.
class CSkeletonPlayer;
struct SkeletonPose;
struct InstanceRareState {
    CObject* i_pendingobject = nullptr;
    void* i_physicsobject = nullptr;
    ZZObjectBase* i_sequenceinstance = nullptr;
    CCode* i_creationcode = nullptr;   // not owned
    CCode* i_precreatecode = nullptr;  // not owned
    int64_t i_destroyframe = -1;
    // The skeleton this instance poses while its sprite is a skeleton sprite
    // (GetSkeletonPlayer makes it), owned.
    CSkeletonPlayer* i_skeletonPlayer = nullptr;
    // The mask sprite's skeleton while the mask collides by skeleton, owned.
    CSkeletonPlayer* i_maskSkeleton = nullptr;
    // The playhead inside the sequence the sprite carries, where it stood
    // before its last move, and the way it runs (1 or -1, times the image
    // speed). Made by the first move of an instance whose sprite plays one.
    float i_sequencePos = 0;
    float i_lastSequencePos = 0;
    float i_sequenceDir = 1.0f;
};

// Node of the process-wide with-collection list.
struct WithListNode {
    WithListNode* next = nullptr;
    WithListNode* prev = nullptr;
    void* list = nullptr;
};

class CInstance : public ZZObjectBase {
public:
    // Binds to the object (joining its instance lists when `addToObjectLists`)
    // and places the instance at (x, y); every other field takes its default.
    CInstance(int32_t id, int32_t objectIndex, bool addToObjectLists, float x, float y);
    // The same for object `objectIndex` as the caller found it already (null
    // for none): a creation that checked its object looks it up once.
    CInstance(int32_t id, int32_t objectIndex, CObject* object, bool addToObjectLists, float x, float y);
    ~CInstance() override;
    // Records are reused through a short per-thread stack (InstanceRecords.cpp);
    // every member has its default here, so a reused record is not cleared.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* record, std::size_t size) noexcept;
    // Pairs with the allocation when a constructor throws.
    static void operator delete(void* record, const std::nothrow_t&) noexcept;

    // Binds to object n: leaves the old object's lists, takes mask, depth,
    // solid, visible, persistent, sprite and managed from the new one.
    void SetObjectIndex(int32_t n, bool addToObjectLists);
    // The same with object n as the caller found it (null for none).
    void SetObject(int32_t n, CObject* object, bool addToObjectLists);
    // Without re-key only the id changes; with it the id map follows.
    void SetId(int32_t newId, bool rekey);
    // Copies another instance into this one (the id too: callers restore it).
    void Assign(const CInstance* source, bool addToObjectLists);
    // First half of an object change; the second half runs with the deferred changes.
    void ChangeObject(int32_t n);
    void ApplyObjectChange();
    void Activate();
    void Deactivate();
    void SetDeactivated(bool deactivated);
    // Leaves the pending lists and its object's lists without freeing anything.
    void Unlink();

    // Collector hooks.
    void Free() override;
    void FreeDeferred(DeferredFreeList* list) override;
    void ClearWeakRefs() override;
    int32_t* RootPlace() const override { return &i_rootindex; }

    // Every setter of position, motion and shape is a no-op for an
    // unchanged value; otherwise it marks the box out of date (0x8) and
    // queues the instance in the collision index.
    void SetPosition(float newX, float newY);
    void SetDirection(float d);
    void SetSpeed(float s);
    void SetHSpeed(float h);
    void SetVSpeed(float v);
    // What SetHSpeed(h), SetVSpeed(v) then SetSpeed(0) leave, as a path step
    // sets them: the direction of the move (h, v) and no speed of its own.
    void SetMoveDirectionThenStop(float h, float v);
    // Direction and speed from hspeed and vspeed, and the reverse; both snap
    // values within 0.0001 of a whole number to it.
    void UpdateDirectionSpeed();
    void UpdateHVSpeed();
    // Adds a push of `speed` in `direction` (degrees) to the motion.
    void AddMotion(float direction, float speed);
    // One step of friction, then gravity.
    void ApplyFrictionGravity();
    void SetImageXScale(float s);
    void SetImageYScale(float s);
    void SetImageAngle(float a);
    void SetSpriteIndex(int32_t index);
    void SetMaskIndex(int32_t index);
    void SetImageIndex(float v);
    // One frame of image animation; each wrap sends Animation End. A sprite
    // that carries its own sequence moves the playhead through it instead.
    void StepAnimation();
    // Moves the playhead of the sprite's own sequence to the position,
    // brought inside it by its loop mode; the image index follows the
    // sprite-frames track there. A move that did not come from an image
    // index collects the broadcast messages passed for the instance's layer
    // element; each wrap sends Animation End.
    void SetSequencePosition(bool fromImageIndex, float position);
    // The playhead that shows the image index (the index itself when the
    // sprite plays no sequence with sprite frames).
    float SequencePosFromImageIndex(float imageIndex) const;
    float SequencePos() const { return i_rare != nullptr ? i_rare->i_sequencePos : 0; }
    float LastSequencePos() const { return i_rare != nullptr ? i_rare->i_lastSequencePos : 0; }
    float SequenceDir() const { return i_rare != nullptr ? i_rare->i_sequenceDir : 1.0f; }
    void SetPathPosition(float p);
    void SetPathPositionPrevious(float p);
    // Starts following path `pathIndex` (-1 stops): from its start for a
    // speed of 0 or more, else from its end; relative keeps the instance
    // where it is, otherwise it moves onto the path.
    void StartPath(int32_t pathIndex, bool relative, int32_t endAction, float speed, float scale, float orientation);
    // One step along the path; true when an end was reached while moving.
    bool StepPath();
    // -1 for an index outside 0..11; writes outside it are ignored.
    int32_t GetAlarm(int32_t i) const;
    void SetAlarm(int32_t i, int32_t n);
    float GetImageIndex() const { return i_imageindex; }
    // The player of the instance's skeleton sprite, made on first use and
    // remade after the sprite's model is reloaded; null (any old player
    // freed) when the sprite is not a skeleton sprite with a model.
    CSkeletonPlayer* GetSkeletonPlayer();
    // Whether the sprite's player is current (a skeleton sprite's, of its
    // present model); a stale player is freed.
    bool ValidateSpriteSkeleton();
    // The mask sprite's player while the mask collides by skeleton (made or
    // freed here, the box then marked out of date); else null.
    CSkeletonPlayer* GetMaskSkeleton();
    // The skeleton that gives the collision shape: the mask's with a mask,
    // else the sprite's when the sprite collides by skeleton; else null.
    CSkeletonPlayer* GetCollisionSkeleton();
    // The frame a collision poses at: 0 for a mask skeleton, else the image
    // index, plus the wrapped frames when consuming them.
    float GetSkeletonFrame(bool consume);
    bool HasSkeletonCollision();
    // The mask is set and its sprite collides by skeleton.
    bool MaskCollidesBySkeleton() const;
    SkeletonPose SkeletonPoseAt(float frame) const;
    int32_t GetImageNumber() const;
    // The sprite that gives the collision shape: the mask when one is set,
    // else the sprite; null when that index names no sprite.
    CSprite* ShapeSprite() const;
    // Recomputes the box from position, scale, angle and shape; with
    // `updateTree` the collision tree entry follows.
    void ComputeBoundingBox(bool updateTree = true);
    // Recomputes the box only when it is out of date.
    void EnsureBoundingBox(bool updateTree);
    // The rotated rectangle of the shape: corners (L,T), (R,T), (R,B), (L,B)
    // as x, y pairs.
    void GetOrientedBox(float* corners) const;

    // Collision tests of this instance against a shape (true on collision).
    bool CollisionPoint(bool precise, float px, float py);
    bool CollisionRectangle(bool precise, float x1, float y1, float x2, float y2);
    bool CollisionEllipse(bool precise, float x1, float y1, float x2, float y2);
    bool CollisionLine(bool precise, float x1, float y1, float x2, float y2);
    bool CollisionInstance(CInstance* other, bool refresh);
    // This instance's skeleton shape against the other's shape: a skeleton,
    // a precise mask, or else its box.
    bool CollisionSkeleton(CInstance* other);
    // Motion planning (Files/Motion/): one step toward a goal, straight or
    // turning around obstacles, avoiding the instances of an object or, for
    // target -3, any instance (check-all) or solid ones. True when the goal
    // is reached (or within one step but occupied).
    bool MP_LinearStep(int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize);
    bool MP_PotentialStep(int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize);
    // Moves one step in the direction when the turn from the current
    // direction is small enough and the step and the look-ahead are free.
    bool MP_PotentialTryDirection(int32_t target, bool checkAll, float direction, float stepSize);
    // The path forms record every position of repeated steps into the path
    // (straight, open) and put the instance back; true when the goal was
    // reached. False at once for a missing path, a step size that is not
    // above 0 or (potential) a factor below 1; the potential form gives up
    // once the path is longer than factor times the straight distance or
    // stops growing.
    bool MP_LinearPath(CPath* path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize);
    bool MP_PotentialPath(CPath* path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize,
                          float factor);
    // The path and timeline record, made when missing (null when memory ran out).
    InstancePathTimeline* PathTimeline();
    // The alarm record, made when missing with every alarm at -1 (null when
    // memory ran out).
    InstanceAlarms* Alarms();
    // The record of rarely set fields, made when missing (null when memory
    // ran out); the readers give each field's default while there is none.
    InstanceRareState* RareState();
    CObject* PendingObject() const { return i_rare != nullptr ? i_rare->i_pendingobject : nullptr; }
    void* PhysicsObject() const { return i_rare != nullptr ? i_rare->i_physicsobject : nullptr; }
    ZZObjectBase* SequenceInstance() const { return i_rare != nullptr ? i_rare->i_sequenceinstance : nullptr; }
    CCode* CreationCode() const { return i_rare != nullptr ? i_rare->i_creationcode : nullptr; }
    CCode* PreCreateCode() const { return i_rare != nullptr ? i_rare->i_precreatecode : nullptr; }
    int64_t DestroyFrame() const { return i_rare != nullptr ? i_rare->i_destroyframe : -1; }
    // Untransformed flag: scale 1, angle 0, alpha 1 and white blend.
    void UpdateUntransformedFlag();

    // The instance's record in a saved game (CInstanceSave.cpp). Saving
    // brings an out-of-date box up to date first.
    void SaveState(BufferStateStream& stream);
    // Reads a record into this instance, joining its object's lists when
    // `addToObjectLists` and the record is not deactivated. Values are
    // stored as they come, without setters; the layer bit, the collision
    // index's bit and the list bits are left to the room. A record naming
    // no object, or a member outside the variable table, fails the stream.
    void LoadState(BufferStateStream& stream, bool addToObjectLists);
    // Every field and set member, one per line.
    void DebugDescribe(tagIConsole* console);

    // A room of thousands of instances finds their records out of the cache
    // at each of its passes, and a walk follows the links from one record to
    // the next, one miss after another: each line more a pass reads is one
    // more miss an instance. The fields are grouped by the passes that read
    // them, a line each (the static assertions below hold them there).
    //
    // The line after the base's holds what leaving the room reads besides
    // the flag line and the motion line: the instance's place in its
    // object's list of own and descendant instances (built in, as the object
    // list's node below, so that joining and leaving allocates nothing; the
    // ancestors' lists take nodes of their own), the room list's back link,
    // the id, the root container's place and the rare record the destructor
    // frees; and speed and direction, which the motion pass reads only for an
    // instance with friction or gravity.
    CObjectInstanceNode i_treenode;
    CInstance* i_prev = nullptr;  // the room's active or deactivated list
    int32_t i_id = 0;
    // Its place among the root container's registered instances, or -1:
    // the container's bookkeeping, not part of the instance's value.
    mutable int32_t i_rootindex = -1;
    InstanceRareState* i_rare = nullptr;  // owned
    float i_speed = 0;
    float i_direction = 0;
    // The motion line: what the frame's start and the motion pass read and
    // write of every instance (the position, the previous one, the speed
    // components, friction and gravity, the path record), the image
    // animation, and the object, which answers whether an animation end has
    // a handler.
    float i_x = 0, i_y = 0;
    float i_xprevious = 0, i_yprevious = 0;
    float i_hspeed = 0, i_vspeed = 0;
    float i_friction = 0;
    float i_gravity = 0;
    int32_t i_spriteindex = -1;
    float i_imageindex = 0;
    float i_imagespeed = 1.0f;
    float i_framecarry = 0;
    CObject* i_object = nullptr;
    InstancePathTimeline* pPath = nullptr;  // owned
    // The next line holds the rest of what leaving the room reads: the
    // collision lists' nodes (which lead back to the instance through
    // Instance_OfDirtyNode and Instance_OfEventNode, not a pointer of their
    // own), the layer and whether the object lists hold duplicates.
    float i_gravitydir = 270;
    float i_xstart = 0;
    CollisionListNode i_dirtynode;
    CollisionListNode i_collisionnode;
    int32_t i_layerid = -1;
    // The mouse pass's state: bit 0 inside, bit 1 outside, bits 2-3 what
    // changed since the last pass (see InputDispatch.cpp). A new instance is
    // outside and unchanged, so its first pass reports a leave only after an
    // enter, and an enter when the mouse is over it.
    int16_t m_nMouseOver = 2;
    // Set for good once one of the object lists holds the instance in a node
    // of its own beside the instance's built-in node (an object that is its
    // own ancestor, an instance added twice): removal then searches the
    // list, so that the first node goes first.
    bool i_listDuplicates = false;
    int32_t i_collisionpass = -1;
    float i_imagescalex = 1.0f;
    float i_imagescaley = 1.0f;
    float i_imageangle = 0;
    float i_imagealpha = 1.0f;
    uint32_t i_imageblend = 0xFFFFFF;
    float i_ystart = 0;
    int32_t i_maskindex = -1;
    float i_bbox[4] = {0, 0, 0, 0};  // left, top, right, bottom
    float i_depth = 0;
    float i_lastImageNumber = -1.0f;
    WithListNode withNode;
    // The flag line ends the record: what every event pass reads of each
    // instance it walks, its place in its object's instance list (from which
    // the walk reaches it), the flag word, its object's index, the creation
    // counter that tells whether it existed when the pass began; the room
    // list's link, which the frame's start and the motion pass walk; and the
    // alarm record the alarm pass reads and the destructor frees.
    CObjectInstanceNode i_objectnode;
    uint32_t m_Instflags = INSTFLAG_DRAWN_BY_SEQUENCE;
    int32_t i_objectindex = 0;
    int64_t i_createcounter = 0;
    CInstance* i_next = nullptr;  // the room's active or deactivated list
    InstanceAlarms* i_alarms = nullptr;  // owned
};
static_assert(sizeof(CInstance) == 448 && alignof(CInstance) <= 16, "seven lines");

// The instance whose own node of the dirty list or the event list this is.
// The record derives from one base without virtual bases, so a member's
// offset is the same in every instance and offsetof gives it (a use the
// language leaves to the compiler for such a class; g++ and clang both
// support it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline CInstance* Instance_OfDirtyNode(CollisionListNode* node) {
    return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(node) - offsetof(CInstance, i_dirtynode));
}
inline CInstance* Instance_OfEventNode(CollisionListNode* node) {
    return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(node) - offsetof(CInstance, i_collisionnode));
}
// The lines the passes and the removal count on (records start on a line:
// the allocator's size class lines them up).
constexpr bool Instance_SameLine(std::size_t a, std::size_t b) { return a / 64 == b / 64; }
static_assert(Instance_SameLine(offsetof(CInstance, i_treenode), offsetof(CInstance, i_direction)),
              "what leaving the room reads beside the other lines is one line");
static_assert(Instance_SameLine(offsetof(CInstance, i_x), offsetof(CInstance, pPath)),
              "what the motion pass and the frame's start read is one line");
static_assert(Instance_SameLine(offsetof(CInstance, i_gravitydir), offsetof(CInstance, i_listDuplicates)),
              "the collision lists' nodes and the layer are one line");
static_assert(Instance_SameLine(offsetof(CInstance, i_objectnode), offsetof(CInstance, i_alarms)),
              "what the event passes read of an instance is one line");
#pragma GCC diagnostic pop

// Starts loading the five lines of the record that leaving the room reads
// and writes: the collector's slot and weak reference count; the tree node,
// the back link, the root container's place and the rare record; the object
// and the path record; the collision list nodes and the layer id; and the
// flag line.
inline void Instance_PrefetchForRemoval(const CInstance* instance) {
    __builtin_prefetch(&instance->gcSlot, 0);
    __builtin_prefetch(&instance->i_treenode, 1);
    __builtin_prefetch(&instance->i_object, 1);
    __builtin_prefetch(&instance->i_dirtynode, 1);
    __builtin_prefetch(&instance->m_Instflags, 1);
}

// The instance joins a list (or gets an object) again: the collector must
// read it before it frees it, to take it out. Costs a flag test on the
// paths that link live instances.
inline void Instance_NoteLinked(CInstance* instance) {
    if ((instance->m_Instflags & INSTFLAG_NOTED_UNLINKED) == 0) return;
    instance->m_Instflags &= ~INSTFLAG_NOTED_UNLINKED;
    GC_NoteInstanceLinked(instance);
}

inline CInstance* AsCInstance(ZZObjectBase* object) { return static_cast<CInstance*>(object); }
inline bool IsInstanceObject(const ZZObjectBase* object) { return object && object->objectKind == OBJKIND_INSTANCE; }

// Allocates and constructs an instance (the constructor's arguments); null
// when no memory was left. In line: a call of its own kept six arguments
// across the allocation for the constructor, once for every instance made.
inline CInstance* Instance_Create(int32_t id, int32_t objectIndex, bool addToObjectLists, float x, float y) {
    return new (std::nothrow) CInstance(id, objectIndex, addToObjectLists, x, y);
}
inline CInstance* Instance_Create(int32_t id, int32_t objectIndex, CObject* object, bool addToObjectLists, float x,
                                  float y) {
    return new (std::nothrow) CInstance(id, objectIndex, object, addToObjectLists, x, y);
}

// ---- The id map (InstanceIdMap.cpp) ----

// Enters the instance under its id, behind any earlier entry of that id.
void InstanceIdMap_Insert(CInstance* instance);
// Removes the instance's first entry under its id.
void InstanceIdMap_Remove(CInstance* instance);
// The instance of the id's first entry, or null.
CInstance* InstanceIdMap_Find(int32_t id);
// Destroys every instance in the id map (shutdown); the map ends empty.
void Instance_DeleteAll();
// Empties the id map, leaving the instances to whoever holds them.
void InstanceIdMap_Clear();

// ---- Destroying (InstanceDestroy.cpp) ----
// Destroy with events: the destroy event, then the clean-up event; the
// instance is marked and leaves the room with the deferred removal.
void Command_Destroy(CInstance* instance);
// One instance (the caller has made sure it is one): with the destroy event
// as Command_Destroy sends it, else only the clean-up event; nothing for a
// marked or deactivated instance.
void Instance_Destroy(CInstance* instance, bool withDestroyEvent, bool force);
// Instance_Destroy on every instance the target names.
void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool withDestroyEvent, bool force);
// Command_Destroy on every active instance whose precise mask holds the point.
void Command_PositionDestroy(float x, float y);
// Whether changing or destroying the instance is refused because its
// object is managed by a rollback game that is read-only now.
bool Instance_ManagedGuard(const CInstance* instance);

// The activation-changed flags: the instance built-ins rebuild their active
// and deactivated snapshots only while their flag is set.
extern bool g_InstanceActiveSnapshotStale;
extern bool g_InstanceDeactiveSnapshotStale;

// ---- The collision index (CollisionIndex.h has the rest) ----
// The instance's bounding box changed: its index entry is out of date.
void Collision_MarkInstanceDirty(CInstance* instance);
// Takes the instance out of its tree and both lists.
void Collision_RemoveInstance(CInstance* instance);
// Whether instances of objects without collision events stay in the index
// (a query over all instances has put every instance in).
bool Collision_KeepAll();
// Moves the instance's tree entry from the old box to its current box.
void Collision_UpdateInstance(CInstance* instance, const float* oldBox);

const char* Object_GetDisplayName(const CInstance* instance);
