// The time-source built-ins: creating, configuring, controlling, reading and
// destroying time sources, call_later with call_cancel, and the two tempo
// conversions. Each reads its arguments, calls one operation of the tree
// (Files/Instance/TimeSource.h) and turns its answer into a script value.
#include <limits>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Builtin.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RValueArray.h"
#include "Files/Code/RefKind.h"
#include "Files/Function/CoreLibrary.h"
#include "Files/Instance/TimeSource.h"
#include "Files/Particle/Particle.h"

// Adapts script calls to the time-source tree: a handler reads its arguments, makes the tree call
// and stores any answer in the result. Source handles pass through one validating reader, creation
// and reconfiguration share one argument layout, and the numeric getters share one treatment of
// -1. The tree holds the lasting state; what is built here lives for a single call. Handlers
// registered with count -1 receive a varying number of arguments, so they check the count or pad
// the array before reading by position.
bool TimeSource_Exists(int32_t index) { return TimeSource_InTable(index); }

namespace {

// The first N arguments as the getters read them, a missing one undefined
// (and reported as such by the getter), for the built-ins of any count.
// The values are the caller's, not copies that hold references.
template <int N>
struct ArgsUpTo {
    RValue args[N];
    ArgsUpTo(int argc, RValue* given) {
        for (int i = 0; i < N; ++i) {
            // With N = 3 and two given arguments, slots 0 and 1 mirror the caller's and slot 2
            // becomes undefined. Arguments past N are not taken over, so a handler reads those
            // from the original array behind its own argc test.
            if (i < argc)
                args[i] = given[i];
            else
                RValue_InitUndefined(&args[i]);
        }
    }
};

int32_t SourceArg(RValue* args, int index) {
    return Arg_GetRefValidated(args, index, REFKIND_TIME_SOURCE, nullptr, true, false);
}

// The shared arguments of create and reconfigure: period, units, callback,
// [args], [repetitions], [expiry type] from argument 1 on.
struct Configuration {
    double period;
    int32_t units;
    // Both pointers refer into the caller's argument array, so a Configuration must not outlive
    // the built-in call that filled it.
    const RValue* callback;
    const RValue* args;
    int64_t repetitions;
    int32_t expiryType;
};

// Needs at least four arguments, because positions 1 to 3 are read without a test. Both callers
// check for 4 to 7 first.
Configuration ReadConfiguration(int argc, RValue* args) {
    Configuration c;
    c.period = Arg_GetReal(args, 1);
    c.units = Arg_GetInt32(args, 2);
    c.callback = &args[3];
    // Each optional argument has its own count test, since they can only be left off from the end.
    // A call with five arguments passes its argument list, and repetitions and expiry type both
    // fall back to 1; with four, the list is null as well.
    c.args = argc >= 5 ? &args[4] : nullptr;
    c.repetitions = argc >= 6 ? Arg_GetInt64(args, 5) : 1;
    c.expiryType = argc >= 7 ? Arg_GetInt32(args, 6) : 1;
    return c;
}

void F_TimeSourceCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    // Set before the count check so that a rejected call answers -1. A real holds no reference, so
    // the handle can later overwrite it without a free.
    RValue_InitReal(&result, -1);
    if (!Arg_CheckCount(argc, 4, 7, "time_source_create: 4-7 arguments are required")) return;
    const int32_t parent = SourceArg(args, 0);
    const Configuration c = ReadConfiguration(argc, args);
    const int32_t index =
        TimeSource_Create(parent, c.units, c.callback, c.args, c.repetitions, c.expiryType, c.period);
    RValue_InitRef(&result, REFKIND_TIME_SOURCE, index);
}

void F_TimeSourceReconfigure(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    if (!Arg_CheckCount(argc, 4, 7, "time_source_reconfigure: 4-7 arguments are required")) return;
    // Same layout as creation, except that argument 0 is the source to change and not a parent.
    const int32_t index = SourceArg(args, 0);
    const Configuration c = ReadConfiguration(argc, args);
    TimeSource_Reconfigure(index, c.units, c.callback, c.args, c.repetitions, c.expiryType, c.period);
}

void F_TimeSourceDestroy(RValue&, CInstance*, CInstance*, int argc, RValue* args) {
    // Padding lets the handle be read even when the script passed nothing. The optional second
    // argument is read from the original array, and only when it was given; absent or false
    // selects the plain destroy.
    ArgsUpTo<1> padded(argc, args);
    const int32_t index = SourceArg(padded.args, 0);
    if (argc >= 2 && Arg_GetBool(args, 1))
        TimeSource_DestroyTree(index);
    else
        TimeSource_Destroy(index);
}

void F_TimeSourceStart(RValue&, CInstance*, CInstance*, int, RValue* args) { TimeSource_Start(SourceArg(args, 0)); }
void F_TimeSourceStop(RValue&, CInstance*, CInstance*, int, RValue* args) { TimeSource_Stop(SourceArg(args, 0)); }
void F_TimeSourcePause(RValue&, CInstance*, CInstance*, int, RValue* args) { TimeSource_Pause(SourceArg(args, 0)); }
void F_TimeSourceResume(RValue&, CInstance*, CInstance*, int, RValue* args) {
    TimeSource_Resume(SourceArg(args, 0));
}
void F_TimeSourceReset(RValue&, CInstance*, CInstance*, int, RValue* args) { TimeSource_Reset(SourceArg(args, 0)); }

// A getter's -1 (no such source, or one of the wrong kind) is undefined.
void SetNumberOrUndefined(RValue& result, double value) {
    // For -1 the result is not written at all, so the script sees whatever the caller placed there
    // beforehand. Callers widen integer answers to double first, and -1 survives that exactly.
    if (value != -1) RValue_InitReal(&result, value);
}

void F_TimeSourceGetPeriod(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumberOrUndefined(result, TimeSource_GetPeriod(SourceArg(args, 0)));
}
void F_TimeSourceGetRepsCompleted(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // The cast to double is exact for counts up to 2^53.
    SetNumberOrUndefined(result, static_cast<double>(TimeSource_GetRepsCompleted(SourceArg(args, 0))));
}
void F_TimeSourceGetRepsRemaining(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumberOrUndefined(result, static_cast<double>(TimeSource_GetRepsRemaining(SourceArg(args, 0))));
}
void F_TimeSourceGetUnits(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumberOrUndefined(result, TimeSource_GetUnits(SourceArg(args, 0)));
}
void F_TimeSourceGetTimeRemaining(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumberOrUndefined(result, TimeSource_GetTimeRemaining(SourceArg(args, 0)));
}
void F_TimeSourceGetState(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumberOrUndefined(result, TimeSource_GetState(SourceArg(args, 0)));
}
void F_TimeSourceGetParent(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    SetNumberOrUndefined(result, TimeSource_GetParent(SourceArg(args, 0)));
}

void F_TimeSourceGetChildren(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    const int32_t index = SourceArg(args, 0);
    // The first call, with no buffer and room for 0, only asks for the number of children; the
    // second fills a buffer of that size. Nothing may add or remove children between the two.
    const int32_t count = TimeSource_GetChildren(index, nullptr, 0);
    // A negative count leaves the result unwritten, while a count of 0 goes on and yields an empty
    // array.
    if (count < 0) return;
    std::vector<int32_t> children(count);
    TimeSource_GetChildren(index, children.data(), count);
    RValue_NewSizedArray(&result, count);
    // The array was created at its full size, so elements are initialised in place. Children are
    // given as plain numbers, not as the typed handles that creation returns.
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(result.arr->ElementAt(i), children[i]);
}

void F_TimeSourceExists(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitBool(&result, TimeSource_Exists(Arg_GetRefValidated(args, 0, REFKIND_TIME_SOURCE, nullptr, true, true)));
}

// One formula serves both directions.
double SixtyOver(double x) { return x > 0 ? 60.0 / x : std::numeric_limits<double>::infinity(); }

void F_TimeSecondsToBpm(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    // 0.5 seconds gives 120 beats per minute, and 120 gives 0.5 back. Zero, negative and NaN
    // inputs all fail the x > 0 test and give infinity.
    RValue_InitReal(&result, SixtyOver(Arg_GetReal(args, 0)));
}
void F_TimeBpmToSeconds(RValue& result, CInstance*, CInstance*, int, RValue* args) {
    RValue_InitReal(&result, SixtyOver(Arg_GetReal(args, 0)));
}

void F_CallLater(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    ArgsUpTo<3> padded(argc, args);
    const double period = Arg_GetReal(padded.args, 0);
    const int32_t units = Arg_GetInt32(padded.args, 1);
    // The fourth argument lies beyond the padded three, so it is read from the original array once
    // argc shows it is there. Without it the call does not loop.
    const bool loop = argc >= 4 && Arg_GetBool(args, 3);
    // The callback is passed by the address of a padded slot, which is valid only until this
    // function returns.
    const int32_t index = TimeSource_CallLater(units, &padded.args[2], loop, period);
    // A negative index is no source, so it goes back as a plain number and is not wrapped into a
    // handle.
    if (index >= 0)
        RValue_InitRef(&result, REFKIND_TIME_SOURCE, index);
    else
        RValue_InitReal(&result, index);
}

void F_CallCancel(RValue&, CInstance*, CInstance*, int, RValue* args) { TimeSource_CallCancel(SourceArg(args, 0)); }

constexpr BuiltinTableEntry TIME_BUILTINS[] = {
    {"time_source_create", F_TimeSourceCreate, -1},
    {"time_source_destroy", F_TimeSourceDestroy, -1},
    {"time_source_start", F_TimeSourceStart, 1},
    {"time_source_stop", F_TimeSourceStop, 1},
    {"time_source_pause", F_TimeSourcePause, 1},
    {"time_source_resume", F_TimeSourceResume, 1},
    {"time_source_reset", F_TimeSourceReset, 1},
    {"time_source_reconfigure", F_TimeSourceReconfigure, -1},
    {"time_source_get_period", F_TimeSourceGetPeriod, 1},
    {"time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1},
    {"time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1},
    {"time_source_get_units", F_TimeSourceGetUnits, 1},
    {"time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1},
    {"time_source_get_state", F_TimeSourceGetState, 1},
    {"time_source_get_parent", F_TimeSourceGetParent, 1},
    {"time_source_get_children", F_TimeSourceGetChildren, 1},
    {"time_source_exists", F_TimeSourceExists, 1},
    {"time_seconds_to_bpm", F_TimeSecondsToBpm, 1},
    {"time_bpm_to_seconds", F_TimeBpmToSeconds, 1},
    {"call_later", F_CallLater, -1},
    {"call_cancel", F_CallCancel, 1},
};

}  // namespace

void TimeSource_RegisterBuiltins() { Builtin_RegisterTable(TIME_BUILTINS); }
