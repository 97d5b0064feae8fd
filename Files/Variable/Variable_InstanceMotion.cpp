// Built-in instance variables of position and motion, identity and alarms.
#include <cstring>

#include "Files/Code/RefKind.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"

using namespace builtin_var;

namespace {
#define FLOAT_VARIABLE(Name, field)                                      \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) {              \
        CInstance* i = InstanceOf(self);                                 \
        return i ? Real(out, i->field) : Undefined(out);                 \
    }                                                                    \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {            \
        if (CInstance* i = InstanceOf(self)) i->field = Float(value);    \
        return true;                                                     \
    }

FLOAT_VARIABLE(Xprevious, i_xprevious)
FLOAT_VARIABLE(Yprevious, i_yprevious)
FLOAT_VARIABLE(Xstart, i_xstart)
FLOAT_VARIABLE(Ystart, i_ystart)
FLOAT_VARIABLE(Friction, i_friction)
FLOAT_VARIABLE(Gravity, i_gravity)
FLOAT_VARIABLE(GravityDirection, i_gravitydir)
#undef FLOAT_VARIABLE

#define MOTION_VARIABLE(Name, field, apply)                              \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) {              \
        CInstance* i = InstanceOf(self);                                 \
        return i ? Real(out, i->field) : Undefined(out);                 \
    }                                                                    \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {            \
        if (CInstance* i = InstanceOf(self)) apply;                      \
        return true;                                                     \
    }

MOTION_VARIABLE(X, i_x, i->SetPosition(Float(value), i->i_y))
MOTION_VARIABLE(Y, i_y, i->SetPosition(i->i_x, Float(value)))
MOTION_VARIABLE(Hspeed, i_hspeed, i->SetHSpeed(Float(value)))
MOTION_VARIABLE(Vspeed, i_vspeed, i->SetVSpeed(Float(value)))
MOTION_VARIABLE(Direction, i_direction, i->SetDirection(Float(value)))
MOTION_VARIABLE(Speed, i_speed, i->SetSpeed(Float(value)))
#undef MOTION_VARIABLE

bool GV_InCollisionTree(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Flag(out, i->m_Instflags, INSTFLAG_IN_COLLISION_TREE) : Undefined(out);
}

bool GV_ObjectIndex(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Ref(out, REFKIND_OBJECT, i->i_objectindex) : Undefined(out);
}

bool GV_Id(CInstance* self, int32_t, RValue* out) {
    if (CInstance* i = InstanceOf(self)) return Ref(out, REFKIND_INSTANCE, i->i_id);
    ZZObjectBase* object = ObjectOf(self);
    if (object && object->className && std::strcmp(object->className, "Object") == 0) return Real(out, -1);
    return Undefined(out);
}

int32_t AlarmIndex(int32_t arrayIndex) { return arrayIndex >= 0 && arrayIndex <= 11 ? arrayIndex : 0; }

bool GV_Alarm(CInstance* self, int32_t arrayIndex, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Real(out, i->GetAlarm(AlarmIndex(arrayIndex))) : Undefined(out);
}

bool SV_Alarm(CInstance* self, int32_t arrayIndex, RValue* value) {
    if (CInstance* i = InstanceOf(self)) {
        double n = std::trunc(Number(value));
        i->SetAlarm(AlarmIndex(arrayIndex), std::isfinite(n) ? static_cast<int32_t>(n) : 0);
    }
    return true;
}
}  // namespace

void Variable_RegisterInstanceMotion() {
    Variable_BuiltIn_Register("x", GV_X, SV_X);
    Variable_BuiltIn_Register("y", GV_Y, SV_Y);
    Variable_BuiltIn_Register("xprevious", GV_Xprevious, SV_Xprevious);
    Variable_BuiltIn_Register("yprevious", GV_Yprevious, SV_Yprevious);
    Variable_BuiltIn_Register("xstart", GV_Xstart, SV_Xstart);
    Variable_BuiltIn_Register("ystart", GV_Ystart, SV_Ystart);
    Variable_BuiltIn_Register("hspeed", GV_Hspeed, SV_Hspeed);
    Variable_BuiltIn_Register("vspeed", GV_Vspeed, SV_Vspeed);
    Variable_BuiltIn_Register("direction", GV_Direction, SV_Direction);
    Variable_BuiltIn_Register("speed", GV_Speed, SV_Speed);
    Variable_BuiltIn_Register("friction", GV_Friction, SV_Friction);
    Variable_BuiltIn_Register("gravity", GV_Gravity, SV_Gravity);
    Variable_BuiltIn_Register("gravity_direction", GV_GravityDirection, SV_GravityDirection);
    Variable_BuiltIn_Register("in_collision_tree", GV_InCollisionTree, nullptr);
    Variable_BuiltIn_Register("object_index", GV_ObjectIndex, nullptr);
    Variable_BuiltIn_Register("id", GV_Id, nullptr);
    Variable_BuiltIn_Register("alarm", GV_Alarm, SV_Alarm);
}
