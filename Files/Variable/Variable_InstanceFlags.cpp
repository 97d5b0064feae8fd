// Built-in instance variables of the instance flags, depth and bounding box.
#include "Files/Instance/CInstance.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"
#include "Files/Run/Run.h"
#include "Files/Object/Object_Class.h"

using namespace builtin_var;

namespace {
// Defines a getter and a setter for one bit of the instance's flags. Without an instance the
// getter gives undefined and the setter does nothing. It suits only flags whose change has no
// other effect.
#define FLAG_VARIABLE(Name, bit)                                                    \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) {                         \
        CInstance* i = InstanceOf(self);                                            \
        return i ? Flag(out, i->m_Instflags, bit) : Undefined(out);                   \
    }                                                                               \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {                       \
        if (CInstance* i = InstanceOf(self)) SetFlag(i->m_Instflags, bit, FlagByFloat(value)); \
        return true;                                                                \
    }

// Makes GV_Visible and SV_Visible, and the next line the pair for Persistent. The names are pasted
// together, so a text search does not find their definitions.
FLAG_VARIABLE(Visible, INSTFLAG_VISIBLE)
FLAG_VARIABLE(Persistent, INSTFLAG_PERSISTENT)
#undef FLAG_VARIABLE

bool GV_Solid(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Flag(out, i->m_Instflags, INSTFLAG_SOLID) : Undefined(out);
}

// Written out and not made by the macro because solidity also decides whether the instance takes
// part in collisions, so the collision code has to hear of each change.
bool SV_Solid(CInstance* self, int32_t, RValue* value) {
    CInstance* i = InstanceOf(self);
    if (!i) return true;
    if (FlagByFloat(value)) {
        // The box is marked stale along with the flag, so the next reader of it computes it anew,
        // and the collision code is told that the instance needs attention.
        i->m_Instflags |= INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY;
        Collision_MarkInstanceDirty(i);
        return true;
    }
    i->m_Instflags &= ~INSTFLAG_SOLID;
    // Being solid is only one reason to be kept for collisions. An instance whose object, or a
    // child of it, has collision events must stay, so it is removed only if neither flag is set
    // and the collision code does not keep everything. An instance without an object counts as
    // having no such events.
    bool objectCollides = i->i_object && (i->i_object->m_Flags & (OBJFLAG_COLLISION | OBJFLAG_COLLISION_CHILD));
    if (!Collision_KeepAll() && !objectCollides) Collision_RemoveInstance(i);
    return true;
}

bool GV_Managed(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Flag(out, i->m_Instflags, INSTFLAG_MANAGED) : Undefined(out);
}

// A new depth moves the instance in the drawing order at the end of the event.
void SetDepth(CInstance* i, float depth) {
    // Writing the depth it already has queues nothing, so a script can set it on every step
    // without cost to the drawing order.
    if (depth == i->i_depth) return;
    // The new depth is stored at once and can be read back right away; only the move in the
    // drawing order waits.
    i->i_depth = depth;
    Run_AddPendingDepthChange(i);
}
// The last argument is the store step, so writes go through SetDepth and not straight to the
// field, which would leave the drawing order behind.
BUILTIN_NUMBER_VARIABLE(Depth, i_depth, SetDepth(i, v))

CInstance* WithBoundingBox(CInstance* self) {
    CInstance* i = InstanceOf(self);
    // The box is computed only when something has marked it stale, and that happens on reading.
    // The bbox getters must come through here, as i_bbox by itself may still describe an earlier
    // state.
    if (i && (i->m_Instflags & INSTFLAG_BBOX_DIRTY)) i->ComputeBoundingBox();
    return i;
}

bool GV_BboxLeft(CInstance* self, int32_t, RValue* out) {
    // The four numbers are kept as left, top, right, bottom, so the right edge is at 2 and the top
    // at 1, not in the order in which the getters stand here.
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->i_bbox[0]) : Undefined(out);
}
bool GV_BboxRight(CInstance* self, int32_t, RValue* out) {
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->i_bbox[2]) : Undefined(out);
}
bool GV_BboxTop(CInstance* self, int32_t, RValue* out) {
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->i_bbox[1]) : Undefined(out);
}
bool GV_BboxBottom(CInstance* self, int32_t, RValue* out) {
    CInstance* i = WithBoundingBox(self);
    return i ? Real(out, i->i_bbox[3]) : Undefined(out);
}
}  // namespace

// The box edges and managed have no setter. The box follows from the instance's state, so a script
// changes it only by changing that.
void Variable_RegisterInstanceFlags() {
    Variable_BuiltIn_Register("solid", GV_Solid, SV_Solid);
    Variable_BuiltIn_Register("visible", GV_Visible, SV_Visible);
    Variable_BuiltIn_Register("managed", GV_Managed, nullptr);
    Variable_BuiltIn_Register("persistent", GV_Persistent, SV_Persistent);
    // Depth is registered as a number, with its field and NV_Depth besides the usual pair.
    // SV_Depth must stay the way to write it, since the field alone does not queue the move.
    Variable_BuiltIn_RegisterNumber("depth", GV_Depth, SV_Depth, &CInstance::i_depth, NV_Depth);
    Variable_BuiltIn_Register("bbox_left", GV_BboxLeft, nullptr);
    Variable_BuiltIn_Register("bbox_right", GV_BboxRight, nullptr);
    Variable_BuiltIn_Register("bbox_top", GV_BboxTop, nullptr);
    Variable_BuiltIn_Register("bbox_bottom", GV_BboxBottom, nullptr);
}
