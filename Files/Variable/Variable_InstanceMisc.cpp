// Built-in instance variables of the current event's maps, the display,
// frame timing, layers and sequences.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/RefKind.h"
#include "Files/Instance/CInstance.h"
#include "Files/Room/Layer.h"
#include "Files/Run/Run.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"

using namespace builtin_var;

namespace {
// The three map getters ignore self, since the maps belong to the running event and not to an
// instance. An id of -1, meaning no map, is still wrapped as a map reference.
bool GV_AsyncLoad(CInstance*, int32_t, RValue* out) { return Ref(out, REFKIND_DS_MAP, Run_AsyncLoadMap()); }
bool GV_EventData(CInstance*, int32_t, RValue* out) { return Ref(out, REFKIND_DS_MAP, Run_EventDataMap()); }
bool GV_IapData(CInstance*, int32_t, RValue* out) { return Ref(out, REFKIND_DS_MAP, Run_IAPDataMap()); }

// Nothing on this platform sets the display's anti-aliasing value.
bool GV_DisplayAa(CInstance*, int32_t, RValue* out) { return Real(out, 0); }
bool GV_DeltaTime(CInstance*, int32_t, RValue* out) { return Real(out, static_cast<double>(Run_DeltaTimeMicros)); }
bool GV_WebglEnabled(CInstance*, int32_t, RValue* out) { return Real(out, 1); }

bool GV_Layer(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    if (!i) return Undefined(out);
    // A layer is reported only if the instance is flagged as being on one and that layer is not
    // dynamic. With i_layerid 7 and the flag clear, the result is a layer reference of -1, though
    // the field still holds 7.
    bool onLayer = (i->m_Instflags & INSTFLAG_ON_LAYER) && !Layer_IsDynamic(i->i_layerid);
    return Ref(out, REFKIND_LAYER, onLayer ? i->i_layerid : -1);
}

bool SV_Layer(CInstance* self, int32_t, RValue* value) {
    int32_t id = Arg_GetRefTyped(value, 0, REFKIND_LAYER, false);
    CInstance* i = InstanceOf(self);
    if (!i) return true;
    // The room is read once, so that removal, lookup and insertion all work on the same one.
    CRoom* room = Run_Room;
    // Removal comes first, while i_layerid still holds the old layer's id. The new id is stored
    // before the instance is added, so the field already agrees with the layer it joins.
    Layer_RemoveInstance(room, i);
    i->i_layerid = id;
    Layer_AddInstance(room, Layer_FindById(room, id), i);
    return true;
}

bool GV_InSequence(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Flag(out, i->m_Instflags, INSTFLAG_IN_SEQUENCE) : Undefined(out);
}

bool GV_SequenceInstance(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    // An instance that belongs to no sequence reads undefined, the same as a self that is no
    // instance.
    if (!i || !i->SequenceInstance()) return Undefined(out);
    // The value is filled in by hand: the object pointer is stored as it is, the flags are cleared
    // and the kind marks it as an object.
    out->obj = i->SequenceInstance();
    out->flags = 0;
    out->kind = KIND_OBJECT;
    return true;
}

bool GV_DrawnBySequence(CInstance* self, int32_t, RValue* out) {
    CInstance* i = InstanceOf(self);
    return i ? Flag(out, i->m_Instflags, INSTFLAG_DRAWN_BY_SEQUENCE) : Undefined(out);
}
bool SV_DrawnBySequence(CInstance* self, int32_t, RValue* value) {
    bool on = Arg_GetBool(value, 0);
    // SetFlag is given just this bit, as m_Instflags also carries unrelated state such as layer
    // membership and the timeline flags.
    if (CInstance* i = InstanceOf(self)) SetFlag(i->m_Instflags, INSTFLAG_DRAWN_BY_SEQUENCE, on);
    return true;
}
}  // namespace

// These three are registered apart from the group below because the physics variables sit between
// the two groups in the table.
void Variable_RegisterInstanceEventMaps() {
    Variable_BuiltIn_Register("async_load", GV_AsyncLoad, nullptr);
    Variable_BuiltIn_Register("event_data", GV_EventData, nullptr);
    Variable_BuiltIn_Register("iap_data", GV_IapData, nullptr);
}

// This is the last group of instance variables, so a new entry at its end leaves the slot ids of
// the other instance variables unchanged.
void Variable_RegisterInstanceMisc() {
    Variable_BuiltIn_Register("display_aa", GV_DisplayAa, nullptr);
    Variable_BuiltIn_Register("delta_time", GV_DeltaTime, nullptr);
    Variable_BuiltIn_Register("webgl_enabled", GV_WebglEnabled, nullptr);
    Variable_BuiltIn_Register("layer", GV_Layer, SV_Layer);
    Variable_BuiltIn_Register("in_sequence", GV_InSequence, nullptr);
    Variable_BuiltIn_Register("sequence_instance", GV_SequenceInstance, nullptr);
    Variable_BuiltIn_Register("drawn_by_sequence", GV_DrawnBySequence, SV_DrawnBySequence);
}
