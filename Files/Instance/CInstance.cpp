// The instance's life: construction and binding to an object, ids, copy,
// object change, activation and teardown (the id map is InstanceIdMap.cpp).
#include "Files/Instance/CInstance.h"

#include <new>

#include "Files/Animation/SkeletonPlayer.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/JSObject.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/GCWriteBarrierInline.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/Physics.h"
#include "Files/Run/Run.h"
#include "Files/Code/Code_Variable.h"
#include "Platform/MemoryManager.h"

bool g_InstanceActiveSnapshotStale = true;
bool g_InstanceDeactiveSnapshotStale = true;

namespace {

// The flags an instance takes from its object, shared by binding and object
// change: solid (a solid instance's box is due again), visible, persistent
// and, where `taken` has it, managed. One store, where a test and a store
// for each flag cost a branch apiece at every instance made.
void TakeObjectFlags(CInstance* instance, const CObject* object, uint32_t taken) {
    const uint32_t from = object->m_Flags;
    const uint32_t on = ((from & OBJFLAG_SOLID) != 0 ? INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY : 0u) |
                        ((from & OBJFLAG_VISIBLE) != 0 ? INSTFLAG_VISIBLE : 0u) |
                        ((from & OBJFLAG_PERSISTENT) != 0 ? INSTFLAG_PERSISTENT : 0u) |
                        ((from & OBJFLAG_MANAGED) != 0 ? INSTFLAG_MANAGED : 0u);
    instance->m_Instflags = (instance->m_Instflags & ~taken) | (on & (taken | INSTFLAG_BBOX_DIRTY));
}

constexpr uint32_t kFlagsOfObject = INSTFLAG_SOLID | INSTFLAG_VISIBLE | INSTFLAG_PERSISTENT;

void SetFlag(uint32_t& flags, uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

void MarkActivationChanged() {
    g_InstanceActiveSnapshotStale = true;
    g_InstanceDeactiveSnapshotStale = true;
}

} // namespace

CInstance::CInstance(int32_t id, int32_t objectIndex, bool addToObjectLists, float x, float y)
    : CInstance(id, objectIndex, ObjectMap_Find(objectIndex), addToObjectLists, x, y) {}

CInstance::CInstance(int32_t id, int32_t objectIndex, CObject* object, bool addToObjectLists, float x, float y)
    : ZZObjectBase(Variable_InstanceSlotCount(), KIND_UNSET) {
    objectKind = OBJKIND_INSTANCE;
    className = "instance";
    i_objectnode.instance = this;
    i_treenode.instance = this;
    i_createcounter = g_PassCounter;
    SetObject(objectIndex, object, addToObjectLists);
    i_x = i_xstart = i_xprevious = x;
    i_y = i_ystart = i_yprevious = y;
    i_id = id;
    GC_PlaceNewObject(this);
    prototype = JS_GetInstancePrototype();
    // Instances are made on the main thread alone (the VM's built-ins and the
    // room's code), and a new one is of the youngest generation: the store of
    // its prototype has something to record only while a collection runs.
    GC_WriteBarrierOnMainThread(this, prototype);
}

CInstance::~CInstance() {
    // A room that removed the instance has unlinked it already, and so has
    // the sweep for one it reads; the collector may run this on its own
    // thread then, so it touches the frame's lists only when neither has
    // happened (an instance deleted outright). The flag word says so for an
    // instance Unlink left in no list, without a read of the list nodes'
    // line, which is out of the cache by the time the collector frees it.
    const bool noted = (m_Instflags & INSTFLAG_NOTED_UNLINKED) != 0;
    if (!noted && (i_object != nullptr || PendingObject() != nullptr || i_objectnode.list != nullptr ||
                   i_treenode.list != nullptr))
        Unlink();
    // Most instances have none of these records: each is tested here rather
    // than in a call that finds it null.
    if (pPath != nullptr) MemoryManager::Free(pPath);
    pPath = nullptr;
    if (i_alarms != nullptr) MemoryManager::Free(i_alarms);
    i_alarms = nullptr;
    if (i_rare != nullptr) {
        delete i_rare->i_maskSkeleton;
        delete i_rare->i_skeletonPlayer;
        MemoryManager::Free(i_rare);
    }
    i_rare = nullptr;
    // Only an instance deleted outright can still be registered (the
    // collector frees none that is): its place must not be left holding a
    // freed record.
    if (i_rootindex >= 0) GCRootContainer_RemoveInstance(this, &i_rootindex);
    if (gcSlot >= 0) GC_FreeObjectSlot(gcSlot);
    gcSlot = -1;
}

void CInstance::SetObjectIndex(int32_t n, bool addToObjectLists) { SetObject(n, ObjectMap_Find(n), addToObjectLists); }

void CInstance::SetObject(int32_t n, CObject* object, bool addToObjectLists) {
    i_objectindex = n;
    if (i_object != nullptr) {
        i_object->RemoveInstance(this);
        i_object = nullptr;
    }
    if (i_objectindex == -1) i_objectindex = 0;
    if (object == nullptr) return;
    i_object = object;
    Instance_NoteLinked(this);
    if (addToObjectLists) object->AddInstance(this);
    i_maskindex = object->m_MaskIndex;
    i_depth = static_cast<float>(object->m_Depth);
    TakeObjectFlags(this, object, kFlagsOfObject | INSTFLAG_MANAGED);
    SetSpriteIndex(object->m_SpriteIndex);
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
}

void CInstance::SetId(int32_t newId, bool rekey) {
    if (!rekey) {
        i_id = newId;
        return;
    }
    InstanceIdMap_Remove(this);
    i_id = newId;
    InstanceIdMap_Insert(this);
}

void CInstance::Assign(const CInstance* source, bool addToObjectLists) {
    if (i_object != nullptr) i_object->RemoveInstance(this);
    i_object = nullptr;
    i_lastImageNumber = -1.0f;
    i_id = source->i_id;
    i_spriteindex = source->i_spriteindex;
    i_imageindex = source->i_imageindex;
    i_framecarry = source->i_framecarry;
    i_imagespeed = source->i_imagespeed;
    i_imagescalex = source->i_imagescalex;
    i_imagescaley = source->i_imagescaley;
    i_imageangle = source->i_imageangle;
    i_imagealpha = source->i_imagealpha;
    i_imageblend = source->i_imageblend;
    i_maskindex = source->i_maskindex;
    i_depth = source->i_depth;
    i_x = source->i_x;
    i_y = source->i_y;
    i_xstart = source->i_xstart;
    i_ystart = source->i_ystart;
    i_xprevious = source->i_xprevious;
    i_yprevious = source->i_yprevious;
    i_direction = source->i_direction;
    i_speed = source->i_speed;
    i_friction = source->i_friction;
    i_gravitydir = source->i_gravitydir;
    i_gravity = source->i_gravity;
    i_hspeed = source->i_hspeed;
    i_vspeed = source->i_vspeed;
    SetFlag(m_Instflags, INSTFLAG_BBOX_DIRTY, (source->m_Instflags & INSTFLAG_BBOX_DIRTY) != 0);
    for (int32_t i = 0; i < 4; ++i) i_bbox[i] = source->i_bbox[i];
    i_objectindex = source->i_objectindex;
    i_object = source->i_object;
    Instance_NoteLinked(this);
    if (addToObjectLists && i_object != nullptr) i_object->AddInstance(this);
    for (int32_t i = 0; i < 12; ++i) SetAlarm(i, source->GetAlarm(i));
    // A fresh member map with a value copy of every member.
    if (source->members != nullptr && source->members->Count() > 0) CopyMembers(this, source);
    // The collector's record of the source is not this instance's.
    m_Instflags = source->m_Instflags & ~INSTFLAG_NOTED_UNLINKED;
    if (source->pPath != nullptr) {
        if (InstancePathTimeline* record = PathTimeline()) {
            *record = *source->pPath;
            if (record->i_pathposition < 0) record->i_pathposition = 0;
            if (record->i_pathposition > 1) record->i_pathposition = 1;
        }
    }
    if (source->CreationCode() != nullptr || source->PreCreateCode() != nullptr) {
        if (InstanceRareState* rare = RareState()) {
            rare->i_creationcode = source->CreationCode();
            rare->i_precreatecode = source->PreCreateCode();
        }
    } else if (i_rare != nullptr) {
        i_rare->i_creationcode = nullptr;
        i_rare->i_precreatecode = nullptr;
    }
    i_layerid = source->i_layerid;
    if (source->i_rare != nullptr || i_rare != nullptr) {
        if (InstanceRareState* rare = RareState()) {
            rare->i_sequencePos = source->SequencePos();
            rare->i_lastSequencePos = source->LastSequencePos();
            rare->i_sequenceDir = source->SequenceDir();
        }
    }
    // Skeleton players are copied, never shared: the sprite's when the source
    // has one, the mask's always dropped first.
    const InstanceRareState* from = source->i_rare;
    if (from != nullptr && from->i_skeletonPlayer != nullptr) {
        if (InstanceRareState* rare = RareState()) {
            delete rare->i_skeletonPlayer;
            rare->i_skeletonPlayer = new CSkeletonPlayer(nullptr);
            rare->i_skeletonPlayer->CopyFrom(*from->i_skeletonPlayer);
        }
    }
    if (i_rare != nullptr) {
        delete i_rare->i_maskSkeleton;
        i_rare->i_maskSkeleton = nullptr;
    }
    if (from != nullptr && from->i_maskSkeleton != nullptr) {
        if (InstanceRareState* rare = RareState()) {
            rare->i_maskSkeleton = new CSkeletonPlayer(nullptr);
            rare->i_maskSkeleton->CopyFrom(*from->i_maskSkeleton);
        }
    }
}

void CInstance::ChangeObject(int32_t n) {
    Instance_NoteLinked(this);
    if ((m_Instflags & INSTFLAG_OBJECT_CHANGE_PENDING) == 0) Run_AddPendingObjectChange(this);
    i_objectindex = n;
    m_Instflags |= INSTFLAG_OBJECT_CHANGE_PENDING;
    if (i_object != nullptr && PendingObject() == nullptr) {
        if (InstanceRareState* rare = RareState())
            rare->i_pendingobject = i_object;
        else
            i_object->RemoveInstance(this);  // no record to wait in: the old lists are left now
    }
    CObject* object = ObjectMap_Find(n);
    i_object = object;
    if (object == nullptr) return;
    i_maskindex = object->m_MaskIndex;
    TakeObjectFlags(this, object, kFlagsOfObject);
    SetSpriteIndex(object->m_SpriteIndex);
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    // The body is the old object's; the new object builds its own.
    Physics_DestroyInstanceBody(this);
    Physics_CreateInstanceBody(this, Run_Room);
}

void CInstance::ApplyObjectChange() {
    if (CObject* pending = PendingObject()) {
        pending->RemoveInstance(this);
        i_rare->i_pendingobject = nullptr;
    }
    if (i_object != nullptr) i_object->AddInstance(this);
}

void CInstance::Activate() {
    if ((m_Instflags & INSTFLAG_IN_DEACTIVE_LIST) != 0) Run_AddPendingActivation(this);
    if ((m_Instflags & INSTFLAG_DEACTIVATED) == 0) return;
    m_Instflags &= ~INSTFLAG_DEACTIVATED;
    m_Instflags |= INSTFLAG_BBOX_DIRTY;
    MarkActivationChanged();
}

void CInstance::Deactivate() {
    if ((m_Instflags & INSTFLAG_IN_DEACTIVE_LIST) == 0) Run_AddPendingActivation(this);
    if ((m_Instflags & INSTFLAG_DEACTIVATED) != 0) return;
    m_Instflags |= INSTFLAG_DEACTIVATED;
    MarkActivationChanged();
}

void CInstance::SetDeactivated(bool deactivated) {
    bool was = (m_Instflags & INSTFLAG_DEACTIVATED) != 0;
    if (was == deactivated) return;
    SetFlag(m_Instflags, INSTFLAG_DEACTIVATED, deactivated);
    if (!deactivated) m_Instflags |= INSTFLAG_BBOX_DIRTY;
    MarkActivationChanged();
}

void CInstance::Unlink() {
    // A body is kept in the rare record: most instances have neither.
    if (i_rare != nullptr) Physics_DestroyInstanceBody(this);
    Run_RemoveFromPendingLists(this);
    Collision_RemoveInstance(this);
    auto leave = [this](CObject*& object) {
        if (object == nullptr) return;
        // Lists that ever held the instance twice (it was activated and
        // changed object in one step) may hold it twice still: every node
        // goes, or one would name the instance after it was freed.
        if (i_listDuplicates)
            object->RemoveInstanceEverywhere(this);
        else
            object->RemoveInstance(this);
        object = nullptr;
    };
    if (i_rare != nullptr) leave(i_rare->i_pendingobject);
    leave(i_object);
    // A built-in node still in the list of an object the instance had before
    // goes too: here, on the main thread, rather than in the destructor,
    // which the collector's thread runs while the main thread uses the list.
    for (CObjectInstanceNode* node : {&i_objectnode, &i_treenode})
        if (node->list != nullptr) node->list->RemoveNode(node);
    // Now in no list, the instance is freed by the collector unread (its
    // thread runs the destructor, which then touches nothing shared),
    // unless a list may still hold a node of its own (one ever held it
    // twice) or weak references wait to be cleared.
    if (i_listDuplicates || weakRefCount != 0) return;
    m_Instflags |= INSTFLAG_NOTED_UNLINKED;
    GC_NoteInstanceUnlinked(this);
}

void CInstance::Free() {
    ClearWeakRefs();
    FreeContents(this, nullptr);
    delete this;
}

void CInstance::FreeDeferred(DeferredFreeList* list) {
    // Most instances end with no variable of their own: then nothing waits
    // for the main thread, and the destructor has the rest to do.
    if (slots != nullptr || members != nullptr) FreeContents(this, list);
    delete this;
}

void CInstance::ClearWeakRefs() {
    Unlink();
    ZZObjectBase::ClearWeakRefs();
}

const char* Object_GetDisplayName(const CInstance* instance) {
    return instance != nullptr ? Object_GetName(instance->i_objectindex) : "<undefined>";
}
