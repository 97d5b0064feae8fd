// The instance built-ins that create, destroy, find and count instances.
// Rollback-managed destroys and variable structs are not handled here.
#include "Files/Function/Function_Instance.h"

#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Object/EventType.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

bool Live(const CInstance* instance) { return (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0; }

// Whether the target (an object or one of its ancestors) names the
// instance's present object.
bool CurrentlyOf(const CInstance* instance, int32_t target) {
    const CObject* object = instance->i_object;
    return object != nullptr && (object->m_Index == target || object->IsDescendantOf(target));
}

// Live instances of a target, once each. An instance whose object change
// waits counts under its new object only.
template <typename F>
void ForEachLive(int32_t target, CInstance* self, CInstance* other, F visit) {
    CInstanceIterator it;
    it.Init(target, ObjectOf(self), ObjectOf(other), false);
    CInstance* previous[2] = {nullptr, nullptr};
    while (ZZObjectBase* object = it.Current()) {
        it.Next();
        if (!IsInstanceObject(object)) continue;
        CInstance* instance = AsCInstance(object);
        if (!Live(instance)) continue;
        bool changing = (instance->m_Instflags & INSTFLAG_OBJECT_CHANGE_PENDING) != 0;
        if (changing && target >= 0 && target < TARGET_FIRST_ID && !CurrentlyOf(instance, target)) continue;
        // The change and activation lists may yield an instance a second time.
        if (instance == previous[0] || instance == previous[1]) continue;
        previous[1] = previous[0];
        previous[0] = instance;
        if (!visit(instance)) return;
    }
}

void F_InstanceCreateDepth(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4, 5)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    float depth = Arg_GetFloat(args, 2);
    int32_t object = Arg_GetInt32(args, 3);
    CInstance* instance = Command_CreateInstanceDepth(object, depth, x, y);
    RValue_InitRef(&result, REFKIND_INSTANCE, instance != nullptr ? instance->i_id : -1);
}

void F_InstanceDestroy(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    int32_t target = argc > 0 ? Arg_GetInt32(args, 0) : TARGET_SELF;
    bool withEvent = argc > 1 ? Arg_GetBool(args, 1) : true;
    CInstanceIterator it;
    it.Init(target, ObjectOf(self), ObjectOf(other), false);
    while (ZZObjectBase* object = it.Current()) {
        it.Next();
        if (IsInstanceObject(object)) Instance_Destroy(AsCInstance(object), withEvent, false);
    }
}

void F_InstanceExists(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    RValue_InitReal(&result, 0);
    if (RValue_IsRef(&args[0])) {
        uint32_t refKind = RValue_RefKindOf(&args[0]);
        if (refKind != REFKIND_INSTANCE && refKind != REFKIND_OBJECT) return;
    } else if (RValue_IsArray(&args[0]) || RValue_IsUndefined(&args[0])) {
        return;
    }
    bool found = false;
    ForEachLive(Arg_GetInt32(args, 0), self, other, [&](CInstance*) {
        found = true;
        return false;
    });
    RValue_InitReal(&result, found ? 1 : 0);
}

void F_InstanceNumber(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int32_t target = Arg_GetInt32(args, 0);
    int32_t count = 0;
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* one = target == TARGET_SELF ? self : other;
        count = IsInstanceObject(ObjectOf(one)) && Live(one) ? 1 : 0;
    } else {
        ForEachLive(target, self, other, [&](CInstance*) {
            ++count;
            return true;
        });
    }
    RValue_InitReal(&result, count);
}

constexpr BuiltinTableEntry kInstanceBuiltins[] = {
    {"instance_create_depth", F_InstanceCreateDepth, 4},
    {"instance_destroy", F_InstanceDestroy, -1},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_number", F_InstanceNumber, 1},
};

} // namespace

CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float depth, float x, float y) {
    if (!Object_Exists(objectIndex)) {
        RuntimeError_Report("Creating instance for non-existing object: %s", std::to_string(objectIndex).c_str());
        return nullptr;
    }
    if (Run_Room == nullptr) return nullptr;
    CInstance* instance = Run_Room->AddInstanceAtDepth(depth, objectIndex, x, y);
    if (instance == nullptr) return nullptr;
    Perform_Event(instance, instance, EVENT_PRECREATE, 0);
    instance->m_Instflags |= INSTFLAG_CREATED;
    Perform_Event(instance, instance, EVENT_CREATE, 0);
    return instance;
}

void Command_Destroy(CInstance* instance) {
    if (!IsInstanceObject(ObjectOf(instance))) {
        RuntimeError_Report("not an instance");
        return;
    }
    if ((instance->m_Instflags & INSTFLAG_CLEANED_UP) != 0) return;
    instance->m_Instflags |= INSTFLAG_CLEANED_UP;
    Perform_Event(instance, instance, EVENT_DESTROY, 0);
    Perform_Event(instance, instance, EVENT_CLEANUP, 0);
    instance->m_Instflags |= INSTFLAG_MARKED;
    Room_NoteMarked();
    if ((instance->m_Instflags & INSTFLAG_DEACTIVATED) != 0)
        g_InstanceDeactiveSnapshotStale = true;
    else
        g_InstanceActiveSnapshotStale = true;
}

void Instance_Destroy(CInstance* instance, bool withDestroyEvent, bool) {
    if (instance == nullptr) return;
    if ((instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_DEACTIVATED)) != 0) return;
    if (withDestroyEvent) {
        Command_Destroy(instance);
        return;
    }
    Perform_Event(instance, instance, EVENT_CLEANUP, 0);
    instance->m_Instflags |= INSTFLAG_MARKED;
    Room_NoteMarked();
}

void Function_Instance_Register() { Builtin_RegisterTable(kInstanceBuiltins); }
