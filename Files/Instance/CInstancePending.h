#pragma once
// Least of the game-object instance, object definitions and the instance
// lists that the object model, with-blocks and built-in variables need until
// the instance subsystem lands: the instance fields scripts read and write,
// the motion and image setters, the id and object maps, the current room's
// instance list and the frame's two pending lists.
#include <cstdint>

#include "Files/Instance/ZZObjectBase.h"

// CInstanceFlags.
constexpr uint32_t INSTFLAG_MARKED = 0x1u;
constexpr uint32_t INSTFLAG_DEACTIVATED = 0x2u;
constexpr uint32_t INSTFLAG_CREATED = 0x4u;
constexpr uint32_t INSTFLAG_BBOX_DIRTY = 0x8u;
constexpr uint32_t INSTFLAG_VISIBLE = 0x10u;
constexpr uint32_t INSTFLAG_SOLID = 0x20u;
constexpr uint32_t INSTFLAG_PERSISTENT = 0x40u;
constexpr uint32_t INSTFLAG_ON_LAYER = 0x400u;
constexpr uint32_t INSTFLAG_TIMELINE_RUNNING = 0x800u;
constexpr uint32_t INSTFLAG_TIMELINE_LOOP = 0x1000u;
constexpr uint32_t INSTFLAG_UNTRANSFORMED = 0x4000u;
constexpr uint32_t INSTFLAG_IN_COLLISION_TREE = 0x8000u;
constexpr uint32_t INSTFLAG_IN_SEQUENCE = 0x20000u;
constexpr uint32_t INSTFLAG_DESTROY_PENDING = 0x100000u;
constexpr uint32_t INSTFLAG_MANAGED = 0x200000u;
constexpr uint32_t INSTFLAG_DRAWN_BY_SEQUENCE = 0x1000000u;
// An instance takes part in with-blocks and lookups when created, not
// marked for deletion, not deactivated and no destroy pending.
constexpr uint32_t INSTFLAG_ACTIVITY_MASK = 0x100007u;
inline bool Instance_FlagsActive(uint32_t flags) { return (flags & INSTFLAG_ACTIVITY_MASK) == INSTFLAG_CREATED; }

// CObject flags byte.
constexpr uint8_t OBJDEF_COLLISION_A = 0x8;
constexpr uint8_t OBJDEF_COLLISION_B = 0x20;
constexpr uint8_t OBJDEF_MANAGED = 0x80;

class CInstance;

struct CObjectInstanceNode {
    CObjectInstanceNode* next;
    CInstance* instance;
};

class CObject {
public:
    int32_t index = 0;
    CObject* parent = nullptr;
    const char* name = nullptr;  // not owned
    uint8_t flags = 0;
    // The instances of the object and of its descendants, oldest first.
    CObjectInstanceNode* instances = nullptr;
};

struct InstancePathTimeline {
    int32_t pathIndex = -1;
    float pathPosition = 0, pathPositionPrevious = 0, pathSpeed = 0, pathScale = 0, pathOrientation = 0;
    int32_t pathEndAction = 0;
    float reserved0 = 0, reserved1 = 0;
    int32_t timelineIndex = -1;
    int32_t timelineWord = 0;
    float timelinePosition = 0, timelineSpeed = 1.0f;
};

// Node of the process-wide with-collection list.
struct WithListNode {
    WithListNode* next = nullptr;
    WithListNode* prev = nullptr;
    void* list = nullptr;
};

class CInstance : public ZZObjectBase {
public:
    CObject* object = nullptr;
    void* physicsObject = nullptr;
    ZZObjectBase* sequenceInstance = nullptr;
    uint32_t instFlags = INSTFLAG_CREATED | INSTFLAG_VISIBLE | INSTFLAG_UNTRANSFORMED;
    int32_t id = 0;
    int32_t objectIndex = -1;
    int32_t spriteIndex = -1;
    float imageIndex = 0, wrappedFrames = 0, imageSpeed = 1, imageXScale = 1, imageYScale = 1, imageAngle = 0,
          imageAlpha = 1;
    uint32_t imageBlend = 0xFFFFFF;
    float x = 0, y = 0, xstart = 0, ystart = 0, xprevious = 0, yprevious = 0;
    float direction = 0, speed = 0, friction = 0, gravityDirection = 270, gravity = 0, hspeed = 0, vspeed = 0;
    float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t alarms[12];
    InstancePathTimeline* pathTimeline = nullptr;
    int32_t layerId = -1;
    int32_t maskIndex = -1;
    float depth = 0;
    CInstance* roomNext = nullptr;  // the current room's instance list
    WithListNode withNode;

    CInstance(int32_t id, CObject* object);
    ~CInstance() override;

    void SetPosition(float newX, float newY);
    void SetDirection(float d);
    void SetSpeed(float s);
    void SetHSpeed(float h);
    void SetVSpeed(float v);
    void SetImageXScale(float s);
    void SetImageYScale(float s);
    void SetImageAngle(float a);
    void SetSpriteIndex(int32_t index);
    void SetMaskIndex(int32_t index);
    void SetPathPosition(float p);
    void SetPathPositionPrevious(float p);
    int32_t GetAlarm(int32_t i) const;
    void SetAlarm(int32_t i, int32_t n);
    float GetImageIndex() const { return imageIndex; }
    int32_t GetImageNumber() const;
    void ComputeBoundingBox();
    InstancePathTimeline* PathTimeline();
    // Untransformed flag: scale 1, angle 0, alpha 1 and white blend.
    void UpdateUntransformedFlag();
};

inline CInstance* AsCInstance(ZZObjectBase* object) { return static_cast<CInstance*>(object); }
inline bool IsInstanceObject(const ZZObjectBase* object) { return object && object->objectKind == OBJKIND_INSTANCE; }

// Object definitions by index (null when absent).
CObject* ObjectMap_Find(int32_t index);
CObject* ObjectMap_Add(int32_t index, CObject* parent, const char* name);
// Instances by id (null when absent).
CInstance* InstanceIdMap_Find(int32_t id);
// A new active instance of the object in the current room.
CInstance* Instance_CreatePending(int32_t id, int32_t objectIndex);
// Takes the instance out of every list and frees it.
void Instance_DestroyPending(CInstance* instance);
// Head of the current room's instance list, oldest first.
CInstance* Room_InstanceListHead();
// The frame's pending lists of instances that changed object or activation.
struct PendingInstanceList {
    CInstance** items;
    int32_t count;
};
PendingInstanceList& PendingObjectChanges();
PendingInstanceList& PendingActivationChanges();
void PendingInstanceList_Add(PendingInstanceList& list, CInstance* instance);
// Destroys every instance and object definition.
void Instance_ResetAllPending();
// Whether `object` is `ancestor` or one of its descendants.
bool Object_IsDescendant(const CObject* object, const CObject* ancestor);
const char* Object_GetDisplayName(const CInstance* instance);
