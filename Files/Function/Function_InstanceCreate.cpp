// The instance built-ins that make and remake instances: creation at a
// depth or on a layer (with a struct of variables applied between the
// pre-create and the create event), copying, and changing an instance
// into another object.
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Function/Function_Instance.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/GCWriteBarrier.h"
#include "Files/Instance/InstanceEvents.h"
#include "Files/Instance/ObjectMemberMap.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace {

// The old content of the value is not released and no write barrier is raised: a caller frees an
// old value first and reports the new link to the collector afterwards.
void SetObject(RValue* value, ZZObjectBase* object) {
    value->obj = object;
    value->flags = 0;
    value->kind = KIND_OBJECT;
}

// The sequence that owns the instance, the pre-create event, the
// variables, the created flag, the create event.
CInstance* FinishCreation(CInstance* instance, ZZObjectBase* sequenceInstance, ZZObjectBase* variables) {
    // A null instance passes straight through, which lets the creation commands hand over the
    // room's result without testing it.
    if (instance == nullptr) return nullptr;
    if (sequenceInstance != nullptr) {
        // The sequence flags are set before any event is sent, so the pre-create event already
        // sees an instance that belongs to a sequence.
        instance->m_Instflags |= INSTFLAG_FROM_SEQUENCE | INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_CONTROLLED;
        if (InstanceRareState* rare = instance->RareState()) {
            rare->i_sequenceinstance = sequenceInstance;
            // The instance now refers to the sequence object, and the collector has to be told of
            // the new link.
            GC_WriteBarrier(instance, sequenceInstance);
        }
    }
    Instance_SendEvent(instance, EVENT_PRECREATE);
    // Most creations pass no struct: they skip the call and its set-up.
    if (variables != nullptr) Instance_ApplyVarStruct(instance, variables);
    // Set before the create event is sent, so code running in that event finds the instance
    // already marked as created.
    instance->m_Instflags |= INSTFLAG_CREATED;
    Instance_SendEvent(instance, EVENT_CREATE);
    return instance;
}

// The object an instance is made of, found once for the whole creation;
// null when it does not exist, which is reported.
CObject* ObjectToCreate(int32_t objectIndex) {
    if (CObject* object = ObjectMap_Find(objectIndex)) {
        // A rollback game's managed objects are locked while it draws and
        // before it starts: the state would not hold the new instance.
        if ((object->m_Flags & OBJFLAG_MANAGED) != 0 && g_RollbackReadOnlyDepth > 0) {
            RuntimeError_Report("Unable to create managed object: %s", g_RollbackReadOnlyReason);
            return nullptr;
        }
        return object;
    }
    RuntimeError_Report("Creating instance for non-existing object: %s", std::to_string(objectIndex).c_str());
    return nullptr;
}

// The optional fifth argument: a struct, or reported and left out.
ZZObjectBase* VariablesArgument(int argc, RValue* args) {
    if (argc < 5) return nullptr;
    // An object value with a null pointer is treated like a wrong type and reported as well.
    if (RValue_IsObject(&args[4]) && args[4].obj != nullptr) return args[4].obj;
    RuntimeError_Report("argument 5 needs to be a struct");
    return nullptr;
}

}  // namespace

void F_InstanceCreateDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4, 5)) return;
    ZZObjectBase* variables = VariablesArgument(argc, args);
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    // The depth passes through a 32-bit integer before it becomes a float, so a fractional part
    // does not reach the room.
    int32_t depth = Arg_GetInt32(args, 2);
    int32_t object = Arg_GetInt32(args, 3);
    CInstance* instance = Command_CreateInstanceDepth(object, static_cast<float>(depth), nullptr, variables, x, y);
    // A failed creation still gives the script an instance reference, here with the id -1.
    RValue_InitRef(&result, REFKIND_INSTANCE, instance != nullptr ? instance->i_id : -1);
}

void F_InstanceCreateLayer(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4, 5)) return;
    ZZObjectBase* variables = VariablesArgument(argc, args);
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t object = Arg_GetInt32(args, 3);
    // A string is looked up as a layer name, anything else as a layer id, so the text "5" and the
    // number 5 can name different layers.
    CInstance* instance = RValue_IsString(&args[2])
                              ? Command_CreateInstanceLayerName(object, Arg_GetString(args, 2), nullptr, variables, x, y)
                              : Command_CreateInstanceLayer(object, Arg_GetInt32(args, 2), nullptr, variables, x, y);
    // A failed creation gives a reference with the id -4 here, while the depth version gives -1; a
    // script that tests for one value does not catch the other.
    RValue_InitRef(&result, REFKIND_INSTANCE, instance != nullptr ? instance->i_id : -4);
}

void F_InstanceCopy(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    if (Run_Room == nullptr) {
        RValue_InitReal(&result, -1);
        return;
    }
    bool performEvents = Arg_GetBool(args, 0);
    if (!IsInstanceObject(ObjectOf(self))) {
        RuntimeError_Report("instance_copy : source is not an instance");
        return;
    }
    int32_t id = Room_GetLastInstanceId() + 1;
    // The new id is recorded before the copy is made, so it is already taken should anything else
    // ask for the next one. With a last id of 200 the copy gets 201.
    Room_SetLastInstanceId(id);
    CInstance* copy = Instance_Create(id, self->i_objectindex, true, self->i_x, self->i_y);
    if (copy == nullptr) return;
    copy->Assign(self, true);
    // The id is written again after Assign, so the copy keeps the one claimed above whatever
    // Assign brought over from the source.
    copy->i_id = id;
    // The copy is in no tree and on no layer yet, whatever the source's flags say.
    copy->m_Instflags &= ~(INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE);
    Run_Room->AddExistingInstance(copy);
    // Without events this function leaves the created flag alone, and the copy simply starts from
    // the state it was assigned. With them, the flag is set between the two events, as in
    // FinishCreation.
    if (performEvents) {
        Perform_Event(copy, copy, EVENT_PRECREATE, 0);
        copy->m_Instflags |= INSTFLAG_CREATED;
        Perform_Event(copy, copy, EVENT_CREATE, 0);
    }
    RValue_InitRef(&result, REFKIND_INSTANCE, copy->i_id);
}

void F_InstanceChange(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t object = Arg_GetInt32(args, 0);
    bool performEvents = Arg_GetBool(args, 1);
    // The guard is asked only about real instances. Any other self goes on to
    // Command_ChangeInstance, which does its own check and reports it.
    if (IsInstanceObject(ObjectOf(self)) && Instance_ManagedGuard(self)) {
        RuntimeError_Report("Unable to change managed object: %s", g_RollbackReadOnlyReason);
        return;
    }
    Command_ChangeInstance(self, object, performEvents);
}

void F_PositionChange(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t object = Arg_GetInt32(args, 2);
    bool performEvents = Arg_GetBool(args, 3);
    Command_PositionChange(object, performEvents, x, y);
}

CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, ZZObjectBase* sequenceInstance,
                                       ZZObjectBase* variables, float x, float y) {
    CObject* object = ObjectToCreate(objectIndex);
    // The object is looked up first, so an unknown index is reported even when there is no room; a
    // missing room alone gives null without a message.
    if (object == nullptr || Run_Room == nullptr) return nullptr;
    return FinishCreation(Run_Room->AddInstanceAtDepth(depth, object, x, y), sequenceInstance, variables);
}

CInstance* Command_CreateInstanceLayer(int32_t objectIndex, int32_t layerId, ZZObjectBase* sequenceInstance,
                                       ZZObjectBase* variables, float x, float y) {
    CObject* object = ObjectToCreate(objectIndex);
    if (object == nullptr) return nullptr;
    CLayer* layer = Layer_FindById(Run_Room, layerId);
    if (layer == nullptr) {
        // An unknown layer id is only written to the console, whereas an unknown layer name is
        // reported as a runtime error by the function below.
        g_RunnerConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    return FinishCreation(Run_Room->AddInstanceOnLayer(layer, object, x, y), sequenceInstance, variables);
}

CInstance* Command_CreateInstanceLayerName(int32_t objectIndex, const char* layerName,
                                           ZZObjectBase* sequenceInstance, ZZObjectBase* variables, float x, float y) {
    CObject* object = ObjectToCreate(objectIndex);
    if (object == nullptr) return nullptr;
    CLayer* layer = Layer_FindByName(Run_Room, layerName);
    if (layer == nullptr) {
        // A null name is replaced by an empty one, because formatting a null pointer with %s is
        // undefined.
        RuntimeError_Report("instance_create_layer :: specified layer \"%s\" does not exist",
                            layerName != nullptr ? layerName : "");
        return nullptr;
    }
    return FinishCreation(Run_Room->AddInstanceOnLayer(layer, object, x, y), sequenceInstance, variables);
}

void Instance_ApplyVarStruct(CInstance* instance, ZZObjectBase* variables) {
    if (instance == nullptr || variables == nullptr || variables->members == nullptr) return;
    ObjectMemberMap* members = variables->members;
    // The loop runs over the table's slots, not its members, so it goes up to the capacity and
    // skips slots whose hash is zero.
    for (uint32_t i = 0; i < members->Capacity(); ++i) {
        const ObjectMemberMap::Entry& entry = members->EntryAt(i);
        if (entry.hash == 0 || entry.value == nullptr) continue;
        // If the write is not accepted there is nothing stored to rebind, and the member is passed
        // over.
        if (!Variable_Write(instance, entry.key, NO_INDEX, entry.value)) continue;
        // The value is looked up again in the instance, because the slot itself has to be replaced
        // when it holds a method. A member without an own slot needs no rebinding.
        RValue* slot = ZZObjectBase::FindOwnSlot(instance, entry.key);
        if (slot == nullptr || !RValue_IsObject(slot) || !IsMethodObject(slot->obj)) continue;
        CScriptRef* method = AsMethod(slot->obj);
        // Only a method bound to this very struct is rebound. One bound to some other instance, or
        // to nothing, keeps its binding.
        if (!RValue_IsObject(&method->boundSelf) || method->boundSelf.obj != variables) continue;
        // A method the struct bound to itself now belongs to the instance,
        // in the instance's slot and in the struct alike.
        RValue bound;
        bound.flags = 0;
        RValue_NewMethodObject(&bound);
        // The instance gets a method object of its own with the same script, routine and captured
        // values; only the bound self differs.
        CScriptRef* copy = AsMethod(bound.obj);
        copy->script = method->script;
        copy->routine = method->routine;
        copy->routineArgCount = method->routineArgCount;
        copy->pointerRoutine = method->pointerRoutine;
        copy->className = method->className;
        RValue_CopyInto(&copy->captured, &method->captured);
        // The method object is new, so its bound self is set without freeing an earlier one.
        SetObject(&copy->boundSelf, instance);
        GC_WriteBarrier(copy, instance);
        // SetObject overwrites without releasing, so the slot's old value has to be freed first;
        // the same holds for the old bound self further down.
        RValue_Free(slot);
        SetObject(slot, copy);
        // Each of the three new links gets its own barrier, with the holder first and the object
        // it now holds second.
        GC_WriteBarrier(instance, copy);
        RValue_Free(&method->boundSelf);
        SetObject(&method->boundSelf, instance);
        GC_WriteBarrier(method, instance);
    }
}

void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool performEvents) {
    if (!Object_Exists(objectIndex)) {
        RuntimeError_Report("Asking to change into non-existing object: %s", std::to_string(objectIndex).c_str());
        return;
    }
    if (!IsInstanceObject(ObjectOf(instance))) {
        RuntimeError_Report("not an instance");
        return;
    }
    // Changing into the object it already is does nothing at all: no events run, even when they
    // were asked for.
    if (instance->i_objectindex == objectIndex) return;
    // These two events must run before ChangeObject, while the instance still belongs to the old
    // object. An instance already flagged as cleaned up does not get them a second time.
    if (performEvents && (instance->m_Instflags & INSTFLAG_CLEANED_UP) == 0) {
        Perform_Event(instance, instance, EVENT_DESTROY, 0);
        Perform_Event(instance, instance, EVENT_CLEANUP, 0);
    }
    // The new object may or may not take part in collisions: the old entry goes.
    Collision_RemoveInstance(instance);
    instance->ChangeObject(objectIndex);
    // The stored box was worked out for the old object, so it is marked for recomputing before
    // anything relies on it again.
    instance->m_Instflags |= INSTFLAG_BBOX_DIRTY;
    Collision_MarkInstanceDirty(instance);
    // These run after the change and so belong to the new object: going from object 3 to object 7
    // runs destroy and cleanup of 3, then pre-create and create of 7.
    if (performEvents) {
        Perform_Event(instance, instance, EVENT_PRECREATE, 0);
        Perform_Event(instance, instance, EVENT_CREATE, 0);
    }
}

void Command_PositionChange(int32_t objectIndex, bool performEvents, float x, float y) {
    // Checked once up front, so a bad index gives one report instead of one for each instance at
    // the position, and gives it even when nothing is there.
    if (!Object_Exists(objectIndex)) {
        RuntimeError_Report("Asking to change into non-existing object: %s", std::to_string(objectIndex).c_str());
        return;
    }
    if (Run_Room == nullptr) return;
    for (CInstance* instance = Run_Room->m_Active.m_pFirst; instance != nullptr;) {
        // Changing an instance can run up to four events of script code, so the next link is read
        // before that happens.
        CInstance* next = instance->i_next;
        // An instance under the point that already is of the wanted object is left as it is by the
        // command.
        if (instance->CollisionPoint(true, x, y)) Command_ChangeInstance(instance, objectIndex, performEvents);
        instance = next;
    }
}
