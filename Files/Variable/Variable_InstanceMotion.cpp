// Built-in instance variables of position and motion, identity and alarms.
#include <cstring>

#include "Files/Code/RefKind.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"

using namespace builtin_var;

namespace {
// Plain fields, and fields whose setters keep the position's collision
// entry or the motion's other components in step.
BUILTIN_NUMBER_VARIABLE(X, i_x, i->SetPosition(v, i->i_y))
BUILTIN_NUMBER_VARIABLE(Y, i_y, i->SetPosition(i->i_x, v))
BUILTIN_NUMBER_VARIABLE(Xprevious, i_xprevious, i->i_xprevious = v)
BUILTIN_NUMBER_VARIABLE(Yprevious, i_yprevious, i->i_yprevious = v)
BUILTIN_NUMBER_VARIABLE(Xstart, i_xstart, i->i_xstart = v)
BUILTIN_NUMBER_VARIABLE(Ystart, i_ystart, i->i_ystart = v)
BUILTIN_NUMBER_VARIABLE(Hspeed, i_hspeed, i->SetHSpeed(v))
BUILTIN_NUMBER_VARIABLE(Vspeed, i_vspeed, i->SetVSpeed(v))
BUILTIN_NUMBER_VARIABLE(Direction, i_direction, i->SetDirection(v))
BUILTIN_NUMBER_VARIABLE(Speed, i_speed, i->SetSpeed(v))
BUILTIN_NUMBER_VARIABLE(Friction, i_friction, i->i_friction = v)
BUILTIN_NUMBER_VARIABLE(Gravity, i_gravity, i->i_gravity = v)
BUILTIN_NUMBER_VARIABLE(GravityDirection, i_gravitydir, i->i_gravitydir = v)

bool GV_InCollisionTree(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    // Reports the flag bit kept on the instance; the collision index itself is not searched.
    return i ? Flag(out, i->m_Instflags, INSTFLAG_IN_COLLISION_TREE) : Undefined(out);
}

bool GV_ObjectIndex(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Ref(out, REFKIND_OBJECT, i->i_objectindex) : Undefined(out);
}

// Three outcomes are possible. An instance gives an instance reference to its id, an object whose
// class name is exactly "Object" gives the plain number -1, and everything else gives undefined.
bool GV_Id(CInstance* self, int32_t, RValue* out) {
    if (CInstance* i = InstanceOf(self)) return Ref(out, REFKIND_INSTANCE, i->i_id);
    ZZObjectBase* object = ObjectOf(self);
    // The class name may be null, so it is tested before strcmp, which must not be given a null
    // pointer.
    if (object && object->className && std::strcmp(object->className, "Object") == 0) return Real(out, -1);
    return Undefined(out);
}

// Maps an index outside 0 to 11 to alarm 0, not to the nearest end: 5 stays 5, while 12 and -1
// both become 0. The getter and setter share it, so a stray index reads and writes the same alarm.
int32_t AlarmIndex(int32_t arrayIndex) { return arrayIndex >= 0 && arrayIndex <= 11 ? arrayIndex : 0; }

bool GV_Alarm(CInstance* self, int32_t arrayIndex, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Real(out, i->GetAlarm(AlarmIndex(arrayIndex))) : Undefined(out);
}

bool SV_Alarm(CInstance* self, int32_t arrayIndex, RValue* value) {
    if (CInstance* i = InstanceOf(self)) {
        // Fractions are cut toward zero before the store, so 2.9 sets the alarm to 2 and -0.5 sets
        // it to 0.
        double n = std::trunc(Number(value));
        // NaN and infinity have no integer value and casting them would be undefined behaviour, so
        // they store 0.
        i->SetAlarm(AlarmIndex(arrayIndex), std::isfinite(n) ? static_cast<int32_t>(n) : 0);
    }
    // A write to a self that is no instance is ignored and still counts as done.
    return true;
}
}  // namespace

// These are the first entries of the built-in table, with x at its head. A change of order here
// moves the slot ids of all the later groups too.
void Variable_RegisterInstanceMotion() {
    // The member pointer leads straight to the field, but a write must still go through the
    // setter: x and y are stored by SetPosition, which takes both coordinates, so each passes the
    // other's current value along. Storing to i_x directly would skip that call.
    Variable_BuiltIn_RegisterNumber("x", GV_X, SV_X, &CInstance::i_x, NV_X);
    Variable_BuiltIn_RegisterNumber("y", GV_Y, SV_Y, &CInstance::i_y, NV_Y);
    Variable_BuiltIn_RegisterNumber("xprevious", GV_Xprevious, SV_Xprevious, &CInstance::i_xprevious, NV_Xprevious);
    Variable_BuiltIn_RegisterNumber("yprevious", GV_Yprevious, SV_Yprevious, &CInstance::i_yprevious, NV_Yprevious);
    Variable_BuiltIn_RegisterNumber("xstart", GV_Xstart, SV_Xstart, &CInstance::i_xstart, NV_Xstart);
    Variable_BuiltIn_RegisterNumber("ystart", GV_Ystart, SV_Ystart, &CInstance::i_ystart, NV_Ystart);
    // The two speed components, direction and speed describe the same motion, so each is written
    // through its own setter. The friction and gravity variables below are independent fields with
    // plain stores.
    Variable_BuiltIn_RegisterNumber("hspeed", GV_Hspeed, SV_Hspeed, &CInstance::i_hspeed, NV_Hspeed);
    Variable_BuiltIn_RegisterNumber("vspeed", GV_Vspeed, SV_Vspeed, &CInstance::i_vspeed, NV_Vspeed);
    Variable_BuiltIn_RegisterNumber("direction", GV_Direction, SV_Direction, &CInstance::i_direction, NV_Direction);
    Variable_BuiltIn_RegisterNumber("speed", GV_Speed, SV_Speed, &CInstance::i_speed, NV_Speed);
    Variable_BuiltIn_RegisterNumber("friction", GV_Friction, SV_Friction, &CInstance::i_friction, NV_Friction);
    Variable_BuiltIn_RegisterNumber("gravity", GV_Gravity, SV_Gravity, &CInstance::i_gravity, NV_Gravity);
    Variable_BuiltIn_RegisterNumber("gravity_direction", GV_GravityDirection, SV_GravityDirection, &CInstance::i_gravitydir, NV_GravityDirection);
    // The next three describe what the instance is or where it is held, and are registered without
    // a setter.
    Variable_BuiltIn_Register("in_collision_tree", GV_InCollisionTree, nullptr);
    Variable_BuiltIn_Register("object_index", GV_ObjectIndex, nullptr);
    Variable_BuiltIn_Register("id", GV_Id, nullptr);
    // The alarm handlers are the ones in this group that use the array index; the other
    // handwritten getters leave that parameter unnamed.
    Variable_BuiltIn_Register("alarm", GV_Alarm, SV_Alarm);
}
