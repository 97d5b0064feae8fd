// Live rooms and their instances: a live room made from a definition, new
// and existing instances joining it, instances leaving it (deleted or
// carried on), marked instances removed, activation changes applied, and
// the room torn down.
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/Code_Unit.h"
#include "Files/Graphics/Camera.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CollisionIndex.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Object_Class.h"
#include "Files/Physics/Physics.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Platform/MemoryManager.h"

namespace {

int32_t s_markedCount = 0;
int32_t s_pendingDestroyCount = 0;

CRoomInstanceList& ListOf(CRoom* room, const CInstance* instance) {
    return (instance->m_Instflags & INSTFLAG_IN_DEACTIVE_LIST) != 0 ? room->m_Deactive : room->m_Active;
}

// An instance is in a list when it is linked behind another or heads it.
bool IsLinkedIn(const CRoomInstanceList& list, const CInstance* instance) {
    return instance->i_prev != nullptr || list.m_pFirst == instance;
}

// The collision code reads 0x20 on an object whose ancestor takes part in
// collisions while the object itself does not.
void ApplyObjectFlagRule(CInstance* instance) {
    CObject* object = instance->i_object;
    if (object == nullptr || (object->m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD)) != 0) return;
    int32_t guard = 0;
    for (CObject* up = object->m_pParent; up != nullptr && guard < 100000; up = up->m_pParent, ++guard) {
        if ((up->m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD)) != 0) {
            object->m_Flags |= OBJFLAG_COLLISION_CHILD;
            return;
        }
    }
}

// Joins the room: kept alive by the root container, at the tail of the
// active list, findable by id, on a layer.
void JoinRoom(CRoom* room, CInstance* instance) {
    GCRootContainer_AddInstance(instance, &instance->i_rootindex);
    room->m_Active.Append(instance);
    InstanceIdMap_Insert(instance);
    Layer_PlaceInstance(room, instance);
    Collision_AddInstance(instance);
}

// An instance of the list leaves the room for good: its layer, the id map,
// every list, and the root container that kept it alive, which hands it to
// the collector.
void LeaveRoom(CRoom* room, CRoomInstanceList& list, CInstance* instance) {
    Layer_RemoveInstance(room, instance);
    InstanceIdMap_Remove(instance);
    instance->Unlink();
    list.Unlink(instance);
    GCRootContainer_RemoveInstance(instance, &instance->i_rootindex);
}

// Every instance of a list leaves the room.
void ClearList(CRoom* room, CRoomInstanceList& list) {
    while (CInstance* instance = list.m_pFirst) LeaveRoom(room, list, instance);
}

}  // namespace

void Room_NoteMarked() { ++s_markedCount; }
void Room_NotePendingDestroy() { ++s_pendingDestroyCount; }

void CRoom::CreateFromDefinition(const CRoom* definition, bool createInstances) {
    if (definition == nullptr) return;
    MemoryManager::Free(m_name);
    m_name = MemoryManager_StrDup(definition->m_name);
    MemoryManager::Free(m_caption);
    m_caption = MemoryManager_StrDup(definition->m_caption);
    m_width = definition->m_width;
    m_height = definition->m_height;
    m_speed = definition->m_speed;
    m_persistent = definition->m_persistent;
    m_colour = definition->m_colour;
    m_showColour = definition->m_showColour;
    m_pCreationCode = definition->m_pCreationCode;
    m_physicsWorld = definition->m_physicsWorld;
    m_gravityX = definition->m_gravityX;
    m_gravityY = definition->m_gravityY;
    m_pixelsToMetres = definition->m_pixelsToMetres;
    Physics_DeleteWorld(m_pPhysicsWorld);
    m_pPhysicsWorld = Physics_CopyWorld(definition->m_pPhysicsWorld);
    m_viewsEnabled = definition->m_viewsEnabled;
    m_clearViewBackground = definition->m_clearViewBackground;
    m_clearDisplayBuffer = definition->m_clearDisplayBuffer;
    for (int i = 0; i < kRoomViewCount; ++i) {
        m_views[i] = definition->m_views[i];
        // The live room moves its own copies of the definition's cameras.
        const CCamera* camera = g_CameraManager.CloneCamera(definition->m_views[i].cameraId);
        m_views[i].cameraId = camera != nullptr ? camera->GetId() : -1;
    }
    Layer_CopyRoomLayers(this, definition);
    // The records stay in game-file memory; the live room reads them there.
    m_instanceRecords = nullptr;
    m_instanceRecordCount = 0;
    if (!createInstances || definition->m_instanceRecordCount == 0) return;

    MemoryManager::Free(m_idsAwaitingCreate);
    m_idsAwaitingCreate = static_cast<int32_t*>(
        MemoryManager::Alloc(sizeof(int32_t) * definition->m_instanceRecordCount, __FILE__, __LINE__, false));
    m_idsAwaitingCreateCount = 0;
    if (m_idsAwaitingCreate == nullptr) return;
    for (int32_t r = 0; r < definition->m_instanceRecordCount; ++r) {
        const RoomInstanceRecord* record = definition->m_instanceRecords[r];
        if (record->objectIndex < 0 || Run_IsCarriedInstanceId(record->id)) continue;
        if (!Object_Exists(record->objectIndex)) {
            g_RunnerConsole->Output("Room %s: instance %d names object %d, which does not exist; it is left out\n",
                                    m_name ? m_name : "", record->id, record->objectIndex);
            continue;
        }
        CInstance* instance = Instance_Create(record->id, record->objectIndex, true, static_cast<float>(record->x),
                                              static_cast<float>(record->y));
        if (instance == nullptr) continue;
        CCode* creationCode = CodeTable_Get(record->creationCode);
        CCode* preCreateCode = CodeTable_Get(record->preCreateCode);
        if (creationCode != nullptr || preCreateCode != nullptr) {
            if (InstanceRareState* rare = instance->RareState()) {
                rare->i_creationcode = creationCode;
                rare->i_precreatecode = preCreateCode;
            }
        }
        instance->SetImageXScale(record->scaleX);
        instance->SetImageYScale(record->scaleY);
        instance->i_imagespeed = record->imageSpeed;
        instance->i_imageindex = static_cast<float>(record->imageIndex);
        instance->i_imageblend = record->colour & 0xFFFFFFu;
        instance->i_imagealpha = static_cast<float>(record->colour >> 24) / 255.0f;
        instance->SetImageAngle(record->rotation);
        instance->UpdateUntransformedFlag();
        GCRootContainer_AddInstance(instance, &instance->i_rootindex);
        m_Active.Append(instance);
        InstanceIdMap_Insert(instance);
        // The instance takes the element the room editor gave it; one
        // without is placed by depth when the room's elements go live.
        Layer_AddInstance(this, Layer_FindById(this, Layer_GetInstanceLayerId(this, record->id)), instance);
        m_idsAwaitingCreate[m_idsAwaitingCreateCount++] = instance->i_id;
    }
}

CInstance* CRoom::AddInstance(int32_t objectIndex, float x, float y) {
    int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    CInstance* instance = Instance_Create(id, objectIndex, true, x, y);
    if (instance == nullptr) return nullptr;
    JoinRoom(this, instance);
    ApplyObjectFlagRule(instance);
    Physics_CreateInstanceBody(instance, this);
    return instance;
}

CInstance* CRoom::AddInstanceAtDepth(float depth, CObject* object, float x, float y) {
    int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    CInstance* instance = Instance_Create(id, object->m_Index, object, true, x, y);
    if (instance == nullptr) return nullptr;
    instance->i_depth = depth;
    JoinRoom(this, instance);
    ApplyObjectFlagRule(instance);
    Physics_CreateInstanceBody(instance, this);
    return instance;
}

CInstance* CRoom::AddInstanceOnLayer(CLayer* layer, CObject* object, float x, float y) {
    if (layer == nullptr) return nullptr;
    int32_t id = Room_GetLastInstanceId() + 1;
    Room_SetLastInstanceId(id);
    CInstance* instance = Instance_Create(id, object->m_Index, object, true, x, y);
    if (instance == nullptr) return nullptr;
    instance->i_depth = static_cast<float>(layer->m_depth);
    GCRootContainer_AddInstance(instance, &instance->i_rootindex);
    m_Active.Append(instance);
    InstanceIdMap_Insert(instance);
    Layer_AddInstance(this, layer, instance);
    ApplyObjectFlagRule(instance);
    Physics_CreateInstanceBody(instance, this);
    return instance;
}

void CRoom::AddExistingInstance(CInstance* instance) {
    if (instance == nullptr) return;
    JoinRoom(this, instance);
    ApplyObjectFlagRule(instance);
}

void CRoom::RemoveInstance(CInstance* instance, bool deleteIt, bool removeFromLayer, bool checkMembership) {
    if (instance == nullptr) return;
    // An instance of another room (a carried one) is left alone entirely.
    CRoomInstanceList& list = ListOf(this, instance);
    if (checkMembership && !list.Contains(instance)) return;
    if (deleteIt || removeFromLayer) Layer_RemoveInstance(this, instance);
    InstanceIdMap_Remove(instance);
    instance->Unlink();
    if (deleteIt) GCRootContainer_RemoveInstance(instance, &instance->i_rootindex);
    if (IsLinkedIn(list, instance)) list.Unlink(instance);
}

void CRoom::DetachInstance(CInstance* instance) {
    if (instance == nullptr) return;
    // The instance travels on with its object; only the lists let go.
    CObject* object = instance->i_object;
    RemoveInstance(instance, false, true, true);
    instance->i_object = object;
    Instance_NoteLinked(instance);
}

void CRoom::UnlinkInstance(CInstance* instance) {
    if (instance == nullptr) return;
    CRoomInstanceList& list = ListOf(this, instance);
    if (!IsLinkedIn(list, instance)) return;
    list.Unlink(instance);
    GCRootContainer_Remove(instance);
}

namespace {
constexpr int32_t kTreeRebuildThreshold = 250;

// The marked instances of the room, active list first, each list in its
// order: gathered in one walk, so that removing them needs no second walk
// along the links of records long out of the cache and can ask for the
// lines of instances several places ahead. Kept between frames for its
// capacity.
std::vector<CInstance*> s_marked;

// Fills s_marked; returns how many of them hold a collision tree entry:
// only those cost a removal from the trees (bullets of objects without
// collision events hold none, and a rebuild for them would only throw the
// trees away).
int32_t GatherMarked(const CRoom& room) {
    constexpr uint32_t kMarkedInTree = INSTFLAG_MARKED | INSTFLAG_IN_COLLISION_TREE;
    s_marked.clear();
    int32_t inTrees = 0;
    for (const CRoomInstanceList* list : {&room.m_Active, &room.m_Deactive}) {
        for (CInstance* instance = list->m_pFirst; instance != nullptr; instance = instance->i_next) {
            const uint32_t flags = instance->m_Instflags;
            if ((flags & INSTFLAG_MARKED) == 0) continue;
            s_marked.push_back(instance);
            if ((flags & kMarkedInTree) == kMarkedInTree) ++inTrees;
        }
    }
    return inTrees;
}

// How many instances ahead of the one being removed have their lines asked
// for: enough to cover a miss with the removals in between.
constexpr size_t kRemovalPrefetchDistance = 6;

// A destroy held back for a rollback game becomes final once a frame after
// it is confirmed; a forced removal (the room ends) takes every destroy up to
// the current frame.
void CarryOutPendingDestroys(CRoom& room, bool force) {
    if (s_pendingDestroyCount <= 0) return;
    const int64_t limit = force ? Run_GetCurrentFrame() + 1 : Run_GetConfirmedFrame();
    for (CInstance* instance = room.m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        const uint32_t flags = instance->m_Instflags;
        if ((flags & INSTFLAG_DESTROY_PENDING) != 0 && (flags & INSTFLAG_MARKED) == 0 && instance->DestroyFrame() < limit) {
            if ((flags & INSTFLAG_DESTROY_EVENT_WANTED) != 0) {
                Command_Destroy(instance);
            } else {
                Perform_Event(instance, instance, EVENT_CLEANUP, 0);
                instance->m_Instflags |= INSTFLAG_MARKED;
                Room_NoteMarked();
            }
            --s_pendingDestroyCount;
        }
        instance = next;
    }
}
}  // namespace

void CRoom::DumpActiveList() {
    g_RunnerConsole->Output("Dump active list\n");
    int32_t lines = 0;
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr && lines < 1000; instance = instance->i_next, ++lines)
        g_RunnerConsole->Output("0x%p\t%f\t%s\n", static_cast<void*>(instance), static_cast<double>(instance->i_depth),
                                Object_GetName(instance->i_objectindex));
}

void CRoom::RemoveMarkedInstances(bool force) {
    CarryOutPendingDestroys(*this, force);
    if (s_markedCount <= 0) return;
    const int32_t markedInTrees = GatherMarked(*this);
    // Taking many entries out of the trees one by one costs more than
    // building the trees again from the instances that stay.
    if (s_markedCount > kTreeRebuildThreshold && markedInTrees > kTreeRebuildThreshold) {
        Collision_DestroyTrees();
        Collision_RebuildIndex(false);
    }
    for (size_t i = 0; i < kRemovalPrefetchDistance && i < s_marked.size(); ++i) Instance_PrefetchForRemoval(s_marked[i]);
    for (size_t i = 0; i < s_marked.size(); ++i) {
        if (i + kRemovalPrefetchDistance < s_marked.size())
            Instance_PrefetchForRemoval(s_marked[i + kRemovalPrefetchDistance]);
        // Gathered from the lists: in the one its flags name.
        LeaveRoom(this, ListOf(this, s_marked[i]), s_marked[i]);
    }
    s_marked.clear();
    s_markedCount = 0;
}

void CRoom::UpdateActivation() {
    for (CInstance* instance = m_Deactive.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) == 0) {
            m_Deactive.Unlink(instance);
            m_Active.Append(instance);
            instance->m_Instflags &= ~INSTFLAG_IN_DEACTIVE_LIST;
            if (instance->i_object != nullptr) instance->i_object->AddInstance(instance);
            Layer_RepositionInstanceElement(this, instance);
        }
        instance = next;
    }
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0) {
            m_Active.Unlink(instance);
            m_Deactive.Append(instance);
            instance->m_Instflags |= INSTFLAG_IN_DEACTIVE_LIST;
            if (instance->i_object != nullptr) instance->i_object->RemoveInstance(instance);
            Layer_RepositionInstanceElement(this, instance);
        }
        instance = next;
    }
}

void CRoom::PerformCleanUpPersistent() {
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if ((instance->m_Instflags & INSTFLAG_PERSISTENT) != 0) Perform_Event(instance, instance, EVENT_CLEANUP, 0);
        instance = next;
    }
}

void CRoom::DeleteInstances() {
    ClearList(this, m_Active);
    ClearList(this, m_Deactive);
}

void CRoom::Free() {
    CRoom* previous = Run_Room;
    Run_SetCurrentRoom(this);
    for (CInstance* instance = m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if ((instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_PERSISTENT)) == 0) {
            instance->m_Instflags |= INSTFLAG_CLEANED_UP;
            Perform_Event(instance, instance, EVENT_CLEANUP, 0);
        }
        instance = next;
    }
    for (CInstance* instance = m_Deactive.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if ((instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_PERSISTENT)) == 0) {
            instance->m_Instflags |= INSTFLAG_CLEANED_UP;
            Perform_Event(instance, instance, EVENT_CLEANUP, 0);
        }
        instance = next;
    }
    for (int32_t i = 0; i < Run_CarriedCount(); ++i) {
        CInstance* carried = Run_CarriedInstance(i);
        if (carried == nullptr) continue;
        CObject* object = carried->i_object;
        RemoveInstance(carried, false, true, true);
        carried->i_object = object;
        Instance_NoteLinked(carried);
    }
    // The world goes first: its instances lose their bodies with it.
    Physics_DeleteWorld(m_pPhysicsWorld);
    m_pPhysicsWorld = nullptr;
    ClearList(this, m_Active);
    ClearList(this, m_Deactive);
    Layer_FreeAll(this);
    MemoryManager::Free(m_caption);
    m_caption = nullptr;
    MemoryManager::Free(m_idsAwaitingCreate);
    m_idsAwaitingCreate = nullptr;
    m_idsAwaitingCreateCount = 0;
    if (m_ownsCreationCode) delete m_pCreationCode;
    m_pCreationCode = nullptr;
    m_ownsCreationCode = false;
    MemoryManager::Free(m_instanceRecords);
    m_instanceRecords = nullptr;
    m_instanceRecordCount = 0;
    Run_SetCurrentRoom(previous == this ? nullptr : previous);
}
