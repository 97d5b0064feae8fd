// Built-in instance variables of path following and timelines, kept in the
// instance's path and timeline record (made by the first setter that needs it).
#include "Files/Code/RefKind.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Files/Variable/Variable_BuiltInSupport.h"
#include "Files/Variable/Variable_InstanceGroups.h"

using namespace builtin_var;

namespace {
// Finds the record for reading and never makes one, so looking at a path variable does not give
// the instance a record. The result is null both when self is no instance and when the instance
// has no record yet; the getters treat the two cases alike.
const InstancePathTimeline* Record(CInstance* self) {
    CInstance* i = InstanceOf(self);
    return i ? i->pPath : nullptr;
}

bool GV_PathIndex(CInstance* self, int32_t, RValue* out) {
    const InstancePathTimeline* r = Record(self);
    // Without a record the path is reference -1. A self that is no instance reads the same, not
    // undefined as most other instance variables do.
    return Ref(out, REFKIND_PATH, r ? r->i_pathindex : -1);
}

// The two position setters are written out because they go through the instance's own methods. The
// setter macros below store straight into the record, which would skip those methods.
bool SV_PathPosition(CInstance* self, int32_t, RValue* value) {
    if (CInstance* i = InstanceOf(self)) i->SetPathPosition(Float(value));
    return true;
}
bool SV_PathPositionprevious(CInstance* self, int32_t, RValue* value) {
    if (CInstance* i = InstanceOf(self)) i->SetPathPositionPrevious(Float(value));
    return true;
}

// Builds a getter that falls back to the given value when there is no record. For path_scale that
// is 1, so an instance that never followed a path reads as unscaled; for timeline_index it is -1.
#define RECORD_GETTER(Name, field, absent)                              \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) {             \
        const InstancePathTimeline* r = Record(self);                   \
        return Real(out, r ? r->field : (absent));                      \
    }
// Setters call PathTimeline() where the getters use Record(), as a write needs a record to hold
// the value. It is called only with an instance at hand, and a null result drops the write.
#define RECORD_FLOAT_SETTER(Name, field)                                \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {           \
        CInstance* i = InstanceOf(self);                                \
        if (InstancePathTimeline* r = i ? i->PathTimeline() : nullptr) r->field = Float(value); \
        return true;                                                    \
    }
// For fields that hold whole numbers. The value is rounded before the cast, because the cast alone
// would cut 2.8 down to 2.
#define RECORD_ROUNDED_SETTER(Name, field)                              \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {           \
        CInstance* i = InstanceOf(self);                                \
        if (InstancePathTimeline* r = i ? i->PathTimeline() : nullptr)  \
            r->field = static_cast<int32_t>(Rounded(Float(value)));     \
        return true;                                                    \
    }

// The path position variables get only their getters here, since their setters stand above. The
// last argument is the value read without a record, and should match what an instance with no path
// or timeline is expected to show.
RECORD_GETTER(PathPosition, i_pathposition, 0)
RECORD_GETTER(PathPositionprevious, i_pathpositionprevious, 0)
RECORD_GETTER(PathSpeed, i_pathspeed, 0)
RECORD_GETTER(PathScale, i_pathscale, 1)
RECORD_GETTER(PathOrientation, i_pathorientation, 0)
RECORD_GETTER(PathEndaction, i_pathend, 0)
RECORD_GETTER(TimelineIndex, i_timelineindex, -1)
RECORD_GETTER(TimelinePosition, i_timelineposition, -1)
RECORD_GETTER(TimelineSpeed, i_timelinespeed, -1)
RECORD_FLOAT_SETTER(PathSpeed, i_pathspeed)
RECORD_FLOAT_SETTER(PathScale, i_pathscale)
RECORD_FLOAT_SETTER(PathOrientation, i_pathorientation)
RECORD_ROUNDED_SETTER(PathEndaction, i_pathend)
RECORD_ROUNDED_SETTER(TimelineIndex, i_timelineindex)
RECORD_FLOAT_SETTER(TimelinePosition, i_timelineposition)
RECORD_FLOAT_SETTER(TimelineSpeed, i_timelinespeed)
#undef RECORD_GETTER
#undef RECORD_FLOAT_SETTER
#undef RECORD_ROUNDED_SETTER

#define SIGN_FLAG_VARIABLE(Name, bit)                                              \
    bool GV_##Name(CInstance* self, int32_t, RValue* out) {                        \
        CInstance* i = InstanceOf(self);                                           \
        return i ? Flag(out, i->m_Instflags, bit) : Undefined(out);                  \
    }                                                                              \
    bool SV_##Name(CInstance* self, int32_t, RValue* value) {                      \
        if (CInstance* i = InstanceOf(self)) SetFlag(i->m_Instflags, bit, FlagBySign(value)); \
        return true;                                                               \
    }
SIGN_FLAG_VARIABLE(TimelineRunning, INSTFLAG_TIMELINE_RUNNING)
SIGN_FLAG_VARIABLE(TimelineLoop, INSTFLAG_TIMELINE_LOOP)
#undef SIGN_FLAG_VARIABLE
}  // namespace

// All of these use the plain Register call: the numbers live in the separate record, so there is
// no CInstance member pointer to hand over as there is for x or image_index.
void Variable_RegisterInstancePath() {
    // The path is registered without a setter, so assigning path_index does not start or change
    // one.
    Variable_BuiltIn_Register("path_index", GV_PathIndex, nullptr);
    Variable_BuiltIn_Register("path_position", GV_PathPosition, SV_PathPosition);
    Variable_BuiltIn_Register("path_positionprevious", GV_PathPositionprevious, SV_PathPositionprevious);
    Variable_BuiltIn_Register("path_speed", GV_PathSpeed, SV_PathSpeed);
    Variable_BuiltIn_Register("path_scale", GV_PathScale, SV_PathScale);
    Variable_BuiltIn_Register("path_orientation", GV_PathOrientation, SV_PathOrientation);
    Variable_BuiltIn_Register("path_endaction", GV_PathEndaction, SV_PathEndaction);
    Variable_BuiltIn_Register("timeline_index", GV_TimelineIndex, SV_TimelineIndex);
    Variable_BuiltIn_Register("timeline_position", GV_TimelinePosition, SV_TimelinePosition);
    Variable_BuiltIn_Register("timeline_speed", GV_TimelineSpeed, SV_TimelineSpeed);
    // These two are bits in m_Instflags and not part of the record. Writing them makes no record,
    // and without an instance they read undefined where timeline_speed would read -1. FlagBySign
    // turns the written number into the bit.
    Variable_BuiltIn_Register("timeline_running", GV_TimelineRunning, SV_TimelineRunning);
    Variable_BuiltIn_Register("timeline_loop", GV_TimelineLoop, SV_TimelineLoop);
}
