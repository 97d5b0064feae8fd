// Built-in instance variables of the instance flags, depth and bounding box.
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"
#include "Files/Variable/Variable_ServicesPending.h"

using namespace builtin_var;

namespace {
#define FLAG_VARIABLE(Name, bit)                                                    \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) {                         \
        CInstance* i = InstanceOf(self);                                            \
        return i ? Flag(out, i->instFlags, bit) : Undefined(out);                   \
    }                                                                               \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {                       \
        if (CInstance* i = InstanceOf(self)) SetFlag(i->instFlags, bit, FlagByFloat(value)); \
        return true;                                                                \
    }

FLAG_VARIABLE(Visible, INSTFLAG_VISIBLE)
FLAG_VARIABLE(Persistent, INSTFLAG_PERSISTENT)
#undef FLAG_VARIABLE

bool GV_Solid(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Flag(out, i->instFlags, INSTFLAG_SOLID) : Undefined(out);
}

bool SV_Solid(CInstance* self, int32_t, RValue* value) {
    CInstance* i = InstanceOf(self);
    if (!i) return true;
    if (FlagByFloat(value)) {
        i->instFlags |= INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(i);
        return true;
    }
    i->instFlags &= ~INSTFLAG_SOLID;
    bool objectCollides = i->object && (i->object->flags & (OBJDEF_COLLISION_A | OBJDEF_COLLISION_B));
    if (!Collision_KeepAll() && !objectCollides) Collision_RemoveInstance(i);
    return true;
}

bool GV_Managed(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Flag(out, i->instFlags, INSTFLAG_MANAGED) : Undefined(out);
}

bool GV_Depth(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Real(out, i->depth) : Undefined(out);
}

bool SV_Depth(CInstance* self, int32_t, RValue* value) {
    CInstance* i = InstanceOf(self);
    if (!i) return true;
    float depth = Float(value);
    if (depth != i->depth) {
        i->depth = depth;
        DepthChangedList_Add(i);
    }
    return true;
}

CInstance* WithBoundingBox(CInstance* self) {
    CInstance* i = InstanceOf(self);
    if (i && (i->instFlags & INSTFLAG_BBOX_DIRTY)) i->ComputeBoundingBox();
    return i;
}

bool GV_BboxLeft(CInstance* self, int32_t, RValue* out) {
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->bboxLeft) : Undefined(out);
}
bool GV_BboxRight(CInstance* self, int32_t, RValue* out) {
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->bboxRight) : Undefined(out);
}
bool GV_BboxTop(CInstance* self, int32_t, RValue* out) {
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->bboxTop) : Undefined(out);
}
bool GV_BboxBottom(CInstance* self, int32_t, RValue* out) {
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->bboxBottom) : Undefined(out);
}
}  // namespace

void Variable_RegisterInstanceFlags() {
    Variable_BuiltIn_Register("solid", GV_Solid, SV_Solid);
    Variable_BuiltIn_Register("visible", GV_Visible, SV_Visible);
    Variable_BuiltIn_Register("managed", GV_Managed, nullptr);
    Variable_BuiltIn_Register("persistent", GV_Persistent, SV_Persistent);
    Variable_BuiltIn_Register("depth", GV_Depth, SV_Depth);
    Variable_BuiltIn_Register("bbox_left", GV_BboxLeft, nullptr);
    Variable_BuiltIn_Register("bbox_right", GV_BboxRight, nullptr);
    Variable_BuiltIn_Register("bbox_top", GV_BboxTop, nullptr);
    Variable_BuiltIn_Register("bbox_bottom", GV_BboxBottom, nullptr);
}
