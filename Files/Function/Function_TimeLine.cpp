// The timeline built-ins: whether a timeline exists and its name, adding
// and deleting timelines, removing one moment or all of them, the number of
// moments and the last step, and giving a moment a script to run.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/CScriptRef.h"
#include "Files/Code/JSConvert.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Function/Function_Method.h"
#include "Files/TimeLine/TimeLine.h"

namespace {

// The three reporting modes of the timeline argument.
int32_t TimeLineSilent(RValue* args) {
    return Arg_GetRefBounded(args, 0, REFKIND_TIMELINE, TimeLine_Count(), nullptr, true, true);
}
int32_t TimeLineTypeOnly(RValue* args) {
    return Arg_GetRefBounded(args, 0, REFKIND_TIMELINE, TimeLine_Count(), nullptr, true, false);
}
CTimeLine* TimeLineRange(RValue* args) {
    return TimeLine_Get(Arg_GetRefBounded(args, 0, REFKIND_TIMELINE, TimeLine_Count(), nullptr, false, false));
}

void F_TimeLineExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, TimeLine_Exists(TimeLineSilent(args)) ? 1 : 0);
}

void F_TimeLineGetName(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const char* name = TimeLine_GetName(TimeLineTypeOnly(args));
    RValue_InitString(&result, name != nullptr ? name : "");
}

void F_TimeLineAdd(RValue& result, CInstance*, CInstance*, int, RValue*) {
    RValue_InitRef(&result, REFKIND_TIMELINE, TimeLine_Add());
}

void F_TimeLineDelete(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, 0);
    const int32_t index = Arg_GetRefBounded(args, 0, REFKIND_TIMELINE, TimeLine_Count(), nullptr, false, false);
    if (!TimeLine_Exists(index)) {
        RuntimeError_Report("Trying to delete non-existing timeline.");
        return;
    }
    RValue_InitReal(&result, TimeLine_Delete(index) ? 1 : 0);
}

void F_TimeLineMomentClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CTimeLine* timeline = TimeLineRange(args)) timeline->RemoveMoment(Arg_GetInt32(args, 1));
}

void F_TimeLineClear(RValue&, CInstance*, CInstance*, int, RValue* args) {
    if (CTimeLine* timeline = TimeLineRange(args)) timeline->Clear();
}

void F_TimeLineSize(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CTimeLine* timeline = TimeLineRange(args);
    RValue_InitReal(&result, timeline != nullptr ? timeline->GetMomentCount() : -1);
}

void F_TimeLineMaxMoment(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const CTimeLine* timeline = TimeLineRange(args);
    RValue_InitReal(&result, timeline != nullptr ? timeline->GetMomentTime(timeline->GetMomentCount() - 1) : -1);
}

// The script a moment runs: a method value stands for the script it runs,
// anything else is read as a script index or function id. A moment runs
// scripts only, so a method of a built-in names nothing (a built-in's id
// would be taken for a script index).
int32_t MomentScript(RValue* args) {
    if (!JS_IsCallable(&args[2])) return Arg_GetInt32(args, 2);
    const int32_t id = Method_GetIndex(AsMethod(args[2].obj));
    return id >= FUNCTION_ID_SCRIPT_BASE ? id : -1;
}

void F_TimeLineMomentAddScript(RValue&, CInstance*, CInstance*, int, RValue* args) {
    CTimeLine* timeline = TimeLineRange(args);
    if (timeline == nullptr) return;
    const int32_t step = Arg_GetInt32(args, 1);
    const int32_t script = MomentScript(args);
    if (timeline->FindMoment(step) == -1) timeline->AddMomentScript(step, script);
    else timeline->SetMomentScript(step, script);
}

constexpr BuiltinTableEntry kTimeLineBuiltins[] = {
    {"timeline_exists", F_TimeLineExists, 1},
    {"timeline_get_name", F_TimeLineGetName, 1},
    {"timeline_add", F_TimeLineAdd, 0},
    {"timeline_delete", F_TimeLineDelete, 1},
    {"timeline_moment_clear", F_TimeLineMomentClear, 2},
    {"timeline_clear", F_TimeLineClear, 1},
    {"timeline_moment_add_script", F_TimeLineMomentAddScript, 3},
    {"timeline_size", F_TimeLineSize, 1},
    {"timeline_max_moment", F_TimeLineMaxMoment, 1},
};

}  // namespace

void TimeLine_RegisterBuiltins() { Builtin_RegisterTable(kTimeLineBuiltins); }
