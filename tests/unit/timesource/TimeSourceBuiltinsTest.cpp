// The time-source built-ins as scripts call them: argument counts and
// defaults, references of the time-source kind, getters giving undefined,
// children in creation order, exists, the tempo conversions and call_later.
#include <cmath>

#include "Files/Code/RefKind.h"
#include "tests/support/ValueMakers.h"
#include "tests/unit/timesource/TimeSourceTestEnv.h"

namespace {

// Each test calls a built-in by name with script values and checks three outlets: the returned
// value, the last shown error and the captured console text. Sources come either from
// time_source_create itself or from the fixture's Create, whose bare index has to be wrapped as a
// time-source reference before a script call can take it. Updates then drives the tree, and the
// fires logged in g_fired show what ran. A call_later handle left pending must go into callLaters,
// since the fixture cancels those one by one.
RValue SourceRef(int32_t index) { return Ref(REFKIND_TIME_SOURCE, index); }

TEST_F(TimeSourceTest, CreateTakesFourToSevenArgumentsWithDefaults) {
    // 3 and 8 sit just outside the accepted range of 4 to 7. A wrong count gives the plain number
    // -1, not a reference.
    for (int argc : {3, 8}) {
        std::vector<RValue> args(argc, Real(1));
        args[argc - 1] = Callback();
        const RValue result = CallBuiltinNamed("time_source_create", args, {.clearShownError = true});
        EXPECT_EQ(LastErrorMessage(), "time_source_create: 4-7 arguments are required") << argc;
        EXPECT_TRUE(RValue_IsNumber(&result));
        EXPECT_EQ(result.real, -1);
    }
    // The error check at the end of this block must see only what the valid call raises, so the
    // text left by the loop goes first.
    ClearShownError();
    // The order is parent, period, units, callback: the game root, 2, frames. The repetitions left
    // out read back as 1.
    const RValue made = CallBuiltinNamed("time_source_create", {Real(1), Real(2), Real(1), Callback()});
    ASSERT_TRUE(RValue_IsRef(&made));
    EXPECT_EQ(RValue_RefKindOf(&made), static_cast<uint32_t>(REFKIND_TIME_SOURCE));
    const int32_t index = RValue_RefIndexOf(&made);
    EXPECT_EQ(TimeSource_GetState(index), TIMESOURCE_INITIAL);
    EXPECT_EQ(TimeSource_GetRepsRemaining(index), 1);
    EXPECT_EQ(TimeSource_GetUnits(index), TIMESOURCE_FRAMES);
    CallBuiltinNamed("time_source_start", {made});
    // With a period of 2 frames and one repetition, the single fire comes in the second update.
    Updates(2);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].tag, -1) << "no arguments: the callback sees none";
    EXPECT_EQ(LastErrorMessage(), "");

    console.clear();
    // An unknown parent is reported on the console, and the result is still a time-source
    // reference, with index -1. A caller that tests only for a reference would take it for a made
    // source.
    const RValue missing = CallBuiltinNamed("time_source_create", {Real(77777), Real(1), Real(1), Callback()});
    EXPECT_EQ(console, "Error: Index 77777 does not correspond to an existing time source\n");
    ASSERT_TRUE(RValue_IsRef(&missing));
    EXPECT_EQ(RValue_RefIndexOf(&missing), -1);
}

TEST_F(TimeSourceTest, ArgumentsAreCopiedWhenTheSourceIsConfigured) {
    RValue args = TagArray(5);
    const RValue made =
        CallBuiltinNamed("time_source_create", {Real(1), Real(1), Real(1), Callback(), args, Real(2), Real(1)});
    // The caller's array changes from 5 to 6 after the create and before the start. The callback
    // must still see 5, so the element was taken at creation.
    RValue_InitReal(args.arr->ElementAt(0), 6);
    CallBuiltinNamed("time_source_start", {made});
    Updates(1);
    EXPECT_EQ(UpdatesOf(5), (std::vector<int>{1}));
    EXPECT_TRUE(UpdatesOf(6).empty());
    RValue_Free(&args);
}

TEST_F(TimeSourceTest, GettersGiveNumbersOrUndefined) {
    const int32_t parent = Create(TIMESOURCE_GAME, TIMESOURCE_SECONDS, 0.25, -1, 1);
    const int32_t a = Create(parent, TIMESOURCE_FRAMES, 3, 2, 2);
    const int32_t b = Create(parent, TIMESOURCE_FRAMES, 3, 2, 3);
    // When defined is false the getter must return undefined and value is not looked at. That
    // covers an endless source's remaining repetitions, the parent of a root, the state of the
    // global root and an unknown index.
    struct Case {
        const char* name;
        RValue arg;
        bool defined;
        double value;
    } cases[] = {
        {"time_source_get_parent", SourceRef(parent), true, 1},
        {"time_source_get_parent", SourceRef(a), true, static_cast<double>(parent)},
        {"time_source_get_parent", Real(TIMESOURCE_GAME), false, 0},
        {"time_source_get_period", SourceRef(parent), true, 0.25},
        {"time_source_get_period", SourceRef(a), true, 3},
        {"time_source_get_units", SourceRef(parent), true, 0},
        {"time_source_get_reps_remaining", SourceRef(parent), false, 0},
        {"time_source_get_reps_remaining", SourceRef(a), true, 2},
        {"time_source_get_reps_completed", SourceRef(a), true, 0},
        {"time_source_get_time_remaining", SourceRef(a), true, 3},
        {"time_source_get_state", Real(TIMESOURCE_GLOBAL), false, 0},
        {"time_source_get_state", Real(TIMESOURCE_GAME), true, 1},
        {"time_source_get_state", SourceRef(b), true, 0},
        {"time_source_get_state", Real(88888), false, 0},
    };
    for (const Case& c : cases) {
        const RValue result = CallBuiltinNamed(c.name, {c.arg});
        if (!c.defined) {
            EXPECT_EQ(RValue_Kind(&result), static_cast<uint32_t>(KIND_UNDEFINED)) << c.name;
            continue;
        }
        ASSERT_TRUE(RValue_IsNumber(&result)) << c.name;
        EXPECT_DOUBLE_EQ(result.real, c.value) << c.name;
    }
    RValue children = CallBuiltinNamed("time_source_get_children", {SourceRef(parent)});
    ASSERT_TRUE(RValue_IsArray(&children));
    // The length is asserted before the elements are read, because a shorter array would make the
    // next two reads invalid.
    ASSERT_EQ(children.arr->length, 2);
    EXPECT_EQ(children.arr->ElementAt(0)->real, a);
    EXPECT_EQ(children.arr->ElementAt(1)->real, b);
    RValue_Free(&children);
    // A source without children gives an empty array, not undefined.
    RValue none = CallBuiltinNamed("time_source_get_children", {SourceRef(b)});
    ASSERT_TRUE(RValue_IsArray(&none));
    EXPECT_EQ(none.arr->length, 0);
    RValue_Free(&none);
}

TEST_F(TimeSourceTest, ExistsIsFalseForUndefinedDestroyedAndCallLaterHandles) {
    const int32_t index = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, 1, 1);
    const RValue later = CallBuiltinNamed("call_later", {Real(1), Real(0), Callback()});
    ASSERT_TRUE(RValue_IsRef(&later));
    // No update runs here, so the call stays pending; the fixture has to cancel it.
    callLaters.push_back(RValue_RefIndexOf(&later));
    EXPECT_EQ(CallBuiltinNamed("time_source_exists", {SourceRef(index)}).real, 1);
    EXPECT_EQ(CallBuiltinNamed("time_source_exists", {Real(TIMESOURCE_GAME)}).real, 1);
    CallBuiltinNamed("time_source_destroy", {SourceRef(index)});
    // Clears whatever the destroy may have shown, so that the last check covers the exists calls
    // alone.
    ClearShownError();
    // All three arguments must give a real boolean false and raise no error, even the undefined
    // one and the live call_later handle.
    for (const RValue& arg : {SourceRef(index), Undefined(), later}) {
        const RValue result = CallBuiltinNamed("time_source_exists", {arg});
        EXPECT_EQ(RValue_Kind(&result), static_cast<uint32_t>(KIND_BOOL));
        EXPECT_EQ(result.real, 0);
    }
    EXPECT_EQ(LastErrorMessage(), "");
}

TEST_F(TimeSourceTest, DestroyTakesTheTreeFlag) {
    const int32_t parent = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, 1, 1);
    const int32_t child = Create(parent, TIMESOURCE_FRAMES, 1, 1, 2);
    // Without the flag a source that has a child is kept. With true the child goes along with it.
    CallBuiltinNamed("time_source_destroy", {SourceRef(parent)});
    EXPECT_TRUE(TimeSource_InTable(parent));
    CallBuiltinNamed("time_source_destroy", {SourceRef(parent), Boolean(true)});
    EXPECT_FALSE(TimeSource_InTable(parent));
    EXPECT_FALSE(TimeSource_InTable(child));
}

// The formula is 60 / x in both directions: 60 / 0.5 = 120 and 60 / 2 = 30. Zero and negative
// input give positive infinity, so -3 does not become -20.
TEST_F(TimeSourceTest, TempoConversionsShareOneFormula) {
    struct Case {
        const char* name;
        double x;
        double expected;
    } cases[] = {
        {"time_seconds_to_bpm", 0.5, 120},  {"time_bpm_to_seconds", 120, 0.5},
        {"time_seconds_to_bpm", 0, INFINITY}, {"time_bpm_to_seconds", -3, INFINITY},
        {"time_seconds_to_bpm", 2, 30},
    };
    for (const Case& c : cases) EXPECT_EQ(CallBuiltinNamed(c.name, {Real(c.x)}).real, c.expected) << c.name << " " << c.x;
}

TEST_F(TimeSourceTest, CallLaterLoopsEveryUpdateUntilCancelled) {
    // Period 1 in units 1 (frames) with the loop flag fires in every update. The callback gets no
    // argument, so it is logged under tag -1.
    const RValue handle = CallBuiltinNamed("call_later", {Real(1), Real(1), Callback(), Boolean(true)});
    ASSERT_TRUE(RValue_IsRef(&handle));
    callLaters.push_back(RValue_RefIndexOf(&handle));
    Updates(5);
    EXPECT_EQ(UpdatesOf(-1), (std::vector<int>{1, 2, 3, 4, 5}));
    CallBuiltinNamed("call_cancel", {handle});
    Updates(2);
    // Five fires were logged before the cancel, and two more updates must add none.
    EXPECT_EQ(UpdatesOf(-1).size(), 5u);
    // A bad period or callback makes nothing.
    ClearShownError();
    // The second argument, 4, is not a unit type. The result is a negative number, not a
    // reference, so it can be told from a handle by its kind.
    const RValue bad = CallBuiltinNamed("call_later", {Real(1), Real(4), Callback()});
    EXPECT_EQ(LastErrorMessage(), "Illegal time source unit type: 4");
    EXPECT_TRUE(RValue_IsNumber(&bad));
    EXPECT_LT(bad.real, 0);
    ClearShownError();
}

}  // namespace
