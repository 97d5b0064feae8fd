// The calling instance's alarms. Called where self is not an instance (a
// struct's method) there are no alarms to use: that is reported, alarm_set
// changes nothing and alarm_get gives -1 as for an alarm that is off.
#include "Files/Function/MiscRegistration.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Instance/CInstance.h"

namespace {

CInstance* InstanceSelf(CInstance* self) {
    if (self == nullptr || ObjectOf(self)->objectKind != OBJKIND_INSTANCE) {
        Arg_RequireInstanceSelf(self);
        return nullptr;
    }
    return self;
}

void F_AlarmSet(RValue&, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 2)) return;
    int32_t alarm = Arg_GetInt32(args, 0);
    int32_t steps = Arg_GetInt32(args, 1);
    if (CInstance* instance = InstanceSelf(self)) instance->SetAlarm(alarm, steps);
}

void F_AlarmGet(RValue& result, CInstance* self, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 1)) return;
    int32_t alarm = Arg_GetInt32(args, 0);
    CInstance* instance = InstanceSelf(self);
    RValue_InitReal(&result, instance != nullptr ? instance->GetAlarm(alarm) : -1);
}

constexpr BuiltinTableEntry ALARM_BUILTINS[] = {
    {"alarm_set", F_AlarmSet, 2},
    {"alarm_get", F_AlarmGet, 1},
};

} // namespace

void Alarm_RegisterBuiltins() { Builtin_RegisterTable(ALARM_BUILTINS); }
