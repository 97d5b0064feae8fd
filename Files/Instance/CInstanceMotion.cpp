// The instance stand-in: fields, setters with their motion arithmetic, and
// the maps and lists the with-blocks walk. Collision, sprites and layers do
// not exist yet, so their side effects are only the flags.
#include "Files/Instance/CInstancePending.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.0f;

CObject** g_objects = nullptr;
int32_t g_objectCapacity = 0;
CInstance* g_roomHead = nullptr;
PendingInstanceList g_pendingObject{nullptr, 0};
PendingInstanceList g_pendingActivation{nullptr, 0};

float SnapInteger(float v) {
    float r = std::round(v);
    return std::fabs(v - r) < 0.0001f ? r : v;
}

float Wrap360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    return d;
}

void RemoveFromList(PendingInstanceList& list, CInstance* instance) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] == instance) list.items[i--] = list.items[--list.count];
}

void UnlinkFromObject(CInstance* instance) {
    for (CObject* o = instance->object; o; o = o->parent) {
        for (CObjectInstanceNode** p = &o->instances; *p; p = &(*p)->next) {
            if ((*p)->instance != instance) continue;
            CObjectInstanceNode* node = *p;
            *p = node->next;
            MemoryManager::Free(node);
            break;
        }
    }
}

void AppendToObject(CObject* object, CInstance* instance) {
    CObjectInstanceNode** p = &object->instances;
    while (*p) p = &(*p)->next;
    auto* node = static_cast<CObjectInstanceNode*>(MemoryManager::Alloc(sizeof(CObjectInstanceNode), __FILE__, __LINE__, true));
    if (!node) return;
    node->instance = instance;
    *p = node;
}
}  // namespace

CInstance::CInstance(int32_t newId, CObject* definition) : ZZObjectBase(Variable_InstanceSlotCount(), KIND_UNSET) {
    objectKind = OBJKIND_INSTANCE;
    className = "instance";
    id = newId;
    object = definition;
    objectIndex = definition ? definition->index : -1;
    for (int32_t& a : alarms) a = -1;
    gcSlot = GC_AllocObjectSlot(this);
    generation = GC_CurrentGeneration();
    if (GCGeneration* g = GC_Generation(generation)) g->ExtendSlotRange(gcSlot);
}

CInstance::~CInstance() { MemoryManager::Free(pathTimeline); }

void CInstance::SetPosition(float newX, float newY) {
    if (newX == x && newY == y) return;
    x = newX;
    y = newY;
    instFlags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetDirection(float d) {
    direction = Wrap360(d);
    hspeed = SnapInteger(std::cos(direction * DEG_TO_RAD) * speed);
    vspeed = SnapInteger(-std::sin(direction * DEG_TO_RAD) * speed);
}

void CInstance::SetSpeed(float s) {
    if (s == speed) return;
    speed = s;
    hspeed = SnapInteger(std::cos(direction * DEG_TO_RAD) * speed);
    vspeed = SnapInteger(-std::sin(direction * DEG_TO_RAD) * speed);
}

namespace {
void MotionFromComponents(CInstance* i) {
    float d = i->hspeed == 0 ? (i->vspeed > 0 ? 270.0f : (i->vspeed < 0 ? 90.0f : 0.0f))
                             : std::atan2(-i->vspeed, i->hspeed) / DEG_TO_RAD;
    i->direction = SnapInteger(Wrap360(d));
    i->speed = SnapInteger(std::sqrt(i->hspeed * i->hspeed + i->vspeed * i->vspeed));
    i->instFlags |= INSTFLAG_BBOX_DIRTY;
}
}  // namespace

void CInstance::SetHSpeed(float h) {
    if (h == hspeed) return;
    hspeed = h;
    MotionFromComponents(this);
}

void CInstance::SetVSpeed(float v) {
    if (v == vspeed) return;
    vspeed = v;
    MotionFromComponents(this);
}

void CInstance::UpdateUntransformedFlag() {
    bool plain = imageXScale == 1 && imageYScale == 1 && imageAngle == 0 && imageAlpha == 1 && imageBlend == 0xFFFFFF;
    if (plain)
        instFlags |= INSTFLAG_UNTRANSFORMED;
    else
        instFlags &= ~INSTFLAG_UNTRANSFORMED;
}

void CInstance::SetImageXScale(float s) {
    imageXScale = s;
    UpdateUntransformedFlag();
    instFlags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetImageYScale(float s) {
    imageYScale = s;
    UpdateUntransformedFlag();
    instFlags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetImageAngle(float a) {
    if (std::isnan(a)) RuntimeError_Report("Attempting to set image angle to NaN");
    imageAngle = a;
    UpdateUntransformedFlag();
    instFlags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetSpriteIndex(int32_t index) {
    if (index == spriteIndex) return;
    spriteIndex = index;
    if (static_cast<int32_t>(imageIndex) >= GetImageNumber()) imageIndex = 0;
    wrappedFrames = 0;
    instFlags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetMaskIndex(int32_t index) {
    if (index == maskIndex) return;
    maskIndex = index;
    instFlags |= INSTFLAG_BBOX_DIRTY;
}

InstancePathTimeline* CInstance::PathTimeline() {
    if (!pathTimeline) {
        void* block = MemoryManager::Alloc(sizeof(InstancePathTimeline), __FILE__, __LINE__, true);
        if (block) pathTimeline = new (block) InstancePathTimeline();
    }
    return pathTimeline;
}

void CInstance::SetPathPosition(float p) {
    if (InstancePathTimeline* r = PathTimeline()) r->pathPosition = p < 0 ? 0 : (p > 1 ? 1 : p);
}

void CInstance::SetPathPositionPrevious(float p) {
    if (InstancePathTimeline* r = PathTimeline()) r->pathPositionPrevious = p < 0 ? 0 : (p > 1 ? 1 : p);
}

int32_t CInstance::GetAlarm(int32_t i) const { return (i >= 0 && i < 12) ? alarms[i] : -1; }

void CInstance::SetAlarm(int32_t i, int32_t n) {
    if (i >= 0 && i < 12) alarms[i] = n;
}

// No sprites are loaded yet: every sprite has no frames.
int32_t CInstance::GetImageNumber() const { return 0; }

void CInstance::ComputeBoundingBox() {
    bboxLeft = x;
    bboxTop = y;
    bboxRight = x;
    bboxBottom = y;
    instFlags &= ~INSTFLAG_BBOX_DIRTY;
}

CObject* ObjectMap_Find(int32_t index) {
    return (index >= 0 && index < g_objectCapacity) ? g_objects[index] : nullptr;
}

CObject* ObjectMap_Add(int32_t index, CObject* parent, const char* name) {
    if (index < 0) return nullptr;
    if (index >= g_objectCapacity) {
        int32_t capacity = index + 16;
        auto* grown = static_cast<CObject**>(MemoryManager::ReAlloc(g_objects, sizeof(CObject*) * capacity, __FILE__, __LINE__));
        if (!grown) return nullptr;
        for (int32_t i = g_objectCapacity; i < capacity; ++i) grown[i] = nullptr;
        g_objects = grown;
        g_objectCapacity = capacity;
    }
    if (!g_objects[index]) g_objects[index] = new CObject();
    CObject* object = g_objects[index];
    object->index = index;
    object->parent = parent;
    object->name = name;
    return object;
}

CInstance* InstanceIdMap_Find(int32_t id) {
    for (CInstance* i = g_roomHead; i; i = i->roomNext)
        if (i->id == id) return i;
    return nullptr;
}

CInstance* Instance_CreatePending(int32_t id, int32_t objectIndex) {
    CObject* definition = ObjectMap_Find(objectIndex);
    auto* instance = new CInstance(id, definition);
    for (CObject* o = definition; o; o = o->parent) AppendToObject(o, instance);
    CInstance** p = &g_roomHead;
    while (*p) p = &(*p)->roomNext;
    *p = instance;
    return instance;
}

void Instance_DestroyPending(CInstance* instance) {
    if (!instance) return;
    UnlinkFromObject(instance);
    for (CInstance** p = &g_roomHead; *p; p = &(*p)->roomNext) {
        if (*p != instance) continue;
        *p = instance->roomNext;
        break;
    }
    RemoveFromList(g_pendingObject, instance);
    RemoveFromList(g_pendingActivation, instance);
    GC_FreeObjectSlot(instance->gcSlot);
    instance->ClearWeakRefs();
    delete instance;
}

CInstance* Room_InstanceListHead() { return g_roomHead; }
PendingInstanceList& PendingObjectChanges() { return g_pendingObject; }
PendingInstanceList& PendingActivationChanges() { return g_pendingActivation; }

void PendingInstanceList_Add(PendingInstanceList& list, CInstance* instance) {
    auto* grown = static_cast<CInstance**>(
        MemoryManager::ReAlloc(list.items, sizeof(CInstance*) * (list.count + 1), __FILE__, __LINE__));
    if (!grown) return;
    list.items = grown;
    list.items[list.count++] = instance;
}

void Instance_ResetAllPending() {
    while (g_roomHead) Instance_DestroyPending(g_roomHead);
    for (int32_t i = 0; i < g_objectCapacity; ++i) delete g_objects[i];
    MemoryManager::Free(g_objects);
    g_objects = nullptr;
    g_objectCapacity = 0;
    for (PendingInstanceList* list : {&g_pendingObject, &g_pendingActivation}) {
        MemoryManager::Free(list->items);
        *list = PendingInstanceList{nullptr, 0};
    }
}

bool Object_IsDescendant(const CObject* object, const CObject* ancestor) {
    for (const CObject* o = object; o; o = o->parent)
        if (o == ancestor) return true;
    return false;
}

const char* Object_GetDisplayName(const CInstance* instance) {
    return instance && instance->object && instance->object->name ? instance->object->name : "<undefined>";
}
