// The instance built-ins that destroy, find and count instances (creation,
// copy and change are in Function_InstanceCreate.cpp, activation in
// Function_InstanceActivation.cpp).
#include "Files/Function/Function_Instance.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/CInstance.h"
#include "Files/Instance/CInstanceIterator.h"
#include "Files/Instance/CollisionQueries.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room.h"
#include "Files/Run/Run.h"

namespace {

constexpr double NO_INSTANCE = -4;

bool Live(const CInstance* instance) { return (instance->m_Instflags & INSTFLAG_INACTIVE_MASK) == 0; }

// Whether the target (an object or one of its ancestors) names the
// instance's present object.
bool CurrentlyOf(const CInstance* instance, int32_t target) {
    const CObject* object = instance->i_object;
    return object != nullptr && (object->m_Index == target || object->IsDescendantOf(target));
}

// Live instances of a target, once each, until `visit` returns false. An
// instance whose object change waits counts under its new object only.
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

}  // namespace

void F_InstanceDestroy(RValue&, CInstance* self, CInstance* other, int argc, RValue* args) {
    int32_t target = argc > 0 ? Arg_GetInt32(args, 0) : TARGET_SELF;
    bool withEvent = argc > 1 ? Arg_GetBool(args, 1) : true;
    Instance_DestroyTarget(self, other, target, withEvent, false);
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
        count = Command_InstanceNumber(target);
    }
    RValue_InitReal(&result, count);
}

void F_InstanceFind(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t target = Arg_GetInt32(args, 0);
    int32_t n = Arg_GetInt32(args, 1);
    RValue_InitReal(&result, NO_INSTANCE);
    if (n < 0) return;
    int32_t seen = 0;
    ForEachLive(target, self, other, [&](CInstance* instance) {
        if (seen++ < n) return true;
        RValue_InitRef(&result, REFKIND_INSTANCE, instance->i_id);
        return false;
    });
}

// Counts marked and deactivated entries too, and gives a plain number.
void F_InstanceIdGet(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int32_t n = Arg_GetInt32(args, 0);
    RValue_InitReal(&result, NO_INSTANCE);
    if (n < 0 || Run_Room == nullptr || n >= Run_Room->m_Active.m_Count) return;
    CInstance* instance = Run_Room->m_Active.m_pFirst;
    for (int32_t i = 0; i < n && instance != nullptr; ++i) instance = instance->i_next;
    if (instance != nullptr) RValue_InitReal(&result, instance->i_id);
}

void F_PositionDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    Command_PositionDestroy(x, y);
}
