// Destroying instances: the destroy and clean-up events, the mark that takes
// an instance out of the room with the deferred removal, and the refusal to
// touch an object a read-only rollback game manages.
#include "Files/Base/ErrorHook.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/InstanceEvents.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltIn.h"

bool Instance_ManagedGuard(const CInstance* instance) {
    return instance->i_object != nullptr && (instance->i_object->m_Flags & OBJFLAG_MANAGED) != 0 &&
           g_RollbackReadOnlyDepth > 0;
}

namespace {

// Command_Destroy once the instance is known to be one.
void DestroyWithEvents(CInstance* instance) {
    if ((instance->m_Instflags & INSTFLAG_CLEANED_UP) != 0) return;
    instance->m_Instflags |= INSTFLAG_CLEANED_UP;
    Instance_SendEvent(instance, EVENT_DESTROY);
    Instance_SendEvent(instance, EVENT_CLEANUP);
    instance->m_Instflags |= INSTFLAG_MARKED;
    Room_NoteMarked();
    if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0)
        g_InstanceDeactiveSnapshotStale = true;
    else
        g_InstanceActiveSnapshotStale = true;
}

}  // namespace

void Command_Destroy(CInstance* instance) {
    if (!IsInstanceObject(ObjectOf(instance))) {
        ErrorHook_Report("not an instance");
        return;
    }
    DestroyWithEvents(instance);
}

// A rollback game holds a managed instance's destroy back until its frame is
// confirmed: a rollback to an earlier state may still need the instance. The
// room carries the destroy out later (CRoom::RemoveMarkedInstances).
void Instance_Destroy(CInstance* instance, bool withDestroyEvent, bool force) {
    if (instance == nullptr) return;
    if (Instance_ManagedGuard(instance)) {
        ErrorHook_Report(
            "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
        return;
    }
    if ((instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_DEACTIVATED)) != 0) return;
    if ((instance->m_Instflags & INSTFLAG_MANAGED) != 0 && !force && Run_IsRollbackActive()) {
        if ((instance->m_Instflags & INSTFLAG_DESTROY_PENDING) != 0) return;
        instance->m_Instflags |= INSTFLAG_DESTROY_PENDING;
        if (withDestroyEvent)
            instance->m_Instflags |= INSTFLAG_DESTROY_EVENT_WANTED;
        else
            instance->m_Instflags &= ~INSTFLAG_DESTROY_EVENT_WANTED;
        if (InstanceRareState* rare = instance->RareState()) rare->i_destroyframe = Run_GetCurrentFrame();
        Room_NotePendingDestroy();
        return;
    }
    if (withDestroyEvent) {
        DestroyWithEvents(instance);
        return;
    }
    Instance_SendEvent(instance, EVENT_CLEANUP);
    instance->m_Instflags |= INSTFLAG_MARKED;
    Room_NoteMarked();
}

namespace {

// Every instance the iterator yields for an object, all, self or other. Out
// of line: the iterator's frame is not set up for the destroy of one id.
[[gnu::noinline]] void DestroyEach(CInstance* self, CInstance* other, int32_t target, bool withDestroyEvent,
                                   bool force) {
    CInstanceIterator it;
    it.Init(target, ObjectOf(self), ObjectOf(other), false);
    while (ZZObjectBase* object = it.Current()) {
        it.Next();
        if (IsInstanceObject(object)) Instance_Destroy(AsCInstance(object), withDestroyEvent, force);
    }
}

}  // namespace

// The global object or a struct as self is not an instance: skipped.
void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool withDestroyEvent, bool force) {
    // An instance id names at most one instance, the one the id map finds
    // first, as the iterator yields it: no walk to set up.
    if (target >= TARGET_FIRST_ID) {
        if (CInstance* instance = InstanceIdMap_Find(target)) Instance_Destroy(instance, withDestroyEvent, force);
        return;
    }
    DestroyEach(self, other, target, withDestroyEvent, force);
}

void Command_PositionDestroy(float x, float y) {
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;) {
        CInstance* next = instance->i_next;
        if (instance->CollisionPoint(true, x, y)) Command_Destroy(instance);
        instance = next;
    }
}
