// The tree of time sources driven by explicit updates: period conversion and
// its warnings, when sources expire, the state machine over subtrees,
// destruction (also from callbacks), call_later and the checks of bad
// configurations.
#include <cmath>

#include "Files/Code/Code_Method.h"
#include "Files/Code/GCCollector.h"
#include "tests/support/ValueMakers.h"
#include "tests/unit/timesource/TimeSourceTestEnv.h"

namespace {

// These tests call the native TimeSource functions directly and compare states, counters, console
// text and the update numbers in which callbacks ran. A source is made with a tag, started, then
// driven by Updates, which raises g_update before each step; UpdatesOf(tag) lists the steps in
// which that tag fired. Code placed in g_actions runs inside the callback, which is how the tests
// change the tree in the middle of an update. The warning texts here are compared with the whole
// console, so they include the final newline.
constexpr const char* kTooLowFrames = "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n";
constexpr const char* kNonIntegral =
    "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n";
constexpr const char* kTooLowSeconds =
    "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n";

TEST_F(TimeSourceTest, PeriodsAreClippedAndConvertedWithTheirWarnings) {
    // The read field is what GetPeriod returns after conversion. Too low is decided before
    // non-integral, so 0.5 frames gives only the clipping warning and reads 1. NaN ends at the
    // minimum too, with the non-integral warning for frames and no warning for seconds. 1e300
    // saturates at 9223372036854774784, the largest double below 2^63; for seconds that count is
    // divided by 1e6.
    struct Case {
        int32_t units;
        double period;
        double read;
        const char* warning;
    } cases[] = {
        {TIMESOURCE_FRAMES, 3, 3, ""},
        {TIMESOURCE_FRAMES, 2.7, 2, kNonIntegral},
        {TIMESOURCE_FRAMES, 0.5, 1, kTooLowFrames},
        {TIMESOURCE_FRAMES, -4, 1, kTooLowFrames},
        {TIMESOURCE_FRAMES, NAN, 1, kNonIntegral},
        {TIMESOURCE_SECONDS, 0.25, 0.25, ""},
        {TIMESOURCE_SECONDS, 0, 1e-6, kTooLowSeconds},
        {TIMESOURCE_SECONDS, -1, 1e-6, kTooLowSeconds},
        {TIMESOURCE_SECONDS, NAN, 1e-6, ""},
        {TIMESOURCE_SECONDS, 1e300, 9223372036854774784.0 / 1e6, ""},
        {TIMESOURCE_FRAMES, 1e300, 9223372036854774784.0, ""},
    };
    for (const Case& c : cases) {
        // The whole console is compared for each case, so text from the previous case has to go.
        console.clear();
        const int32_t index = Create(TIMESOURCE_GAME, c.units, c.period, 1, 0);
        // A refused configuration would give -1; created sources are expected from index 3 up,
        // clear of the fixed ones.
        ASSERT_GE(index, 3);
        EXPECT_DOUBLE_EQ(TimeSource_GetPeriod(index), c.read) << c.units << " " << c.period;
        EXPECT_EQ(console, c.warning) << c.units << " " << c.period;
    }
}

TEST_F(TimeSourceTest, SourcesExpireAtMostOncePerUpdate) {
    // For 0.05 s with updates of 16667 microseconds, three updates give 50001, just past 50000, so
    // it fires in updates 3 and 6. For 0.03 s with updates of 20000, the second reaches 40000,
    // fires and keeps 10000; the third reaches exactly 30000 and fires again, giving 2, 3, 5, 6.
    // The updates field runs past the last expected fire where repetitions are limited, to show
    // that the source stops.
    struct Case {
        const char* what;
        int32_t units;
        double period;
        int64_t reps;
        int32_t expiry;
        int64_t delta;
        int updates;
        std::vector<int> fired;
    } cases[] = {
        {"frames 2.7 counts as 2", TIMESOURCE_FRAMES, 2.7, 3, 1, 16667, 8, {2, 4, 6}},
        {"frames 1", TIMESOURCE_FRAMES, 1, 3, 1, 16667, 5, {1, 2, 3}},
        {"frames ignore the delta", TIMESOURCE_FRAMES, 2, -1, 1, 1000000, 5, {2, 4}},
        {"shorter than an update: once per update", TIMESOURCE_SECONDS, 0.005, -1, 1, 16667, 4, {1, 2, 3, 4}},
        {"a period that does not divide the update", TIMESOURCE_SECONDS, 0.05, -1, 1, 16667, 7, {3, 6}},
        {"the rest of a period carries over", TIMESOURCE_SECONDS, 0.03, -1, 1, 20000, 6, {2, 3, 5, 6}},
        {"expiry type 0 as 1", TIMESOURCE_FRAMES, 2, 2, 0, 16667, 6, {2, 4}},
        {"seconds, expiry type 0 as 1", TIMESOURCE_SECONDS, 0.05, -1, 0, 16667, 7, {3, 6}},
    };
    for (const Case& c : cases) {
        g_fired.clear();
        // The expected lists count from 1, so the update number restarts with each case.
        g_update = 0;
        const int32_t index = Create(TIMESOURCE_GAME, c.units, c.period, c.reps, 7, c.expiry);
        TimeSource_Start(index);
        Updates(c.updates, c.delta);
        EXPECT_EQ(UpdatesOf(7), c.fired) << c.what;
        // An endless source left in the tree would go on firing under tag 7 and spoil the next
        // case's list.
        TimeSource_Destroy(index);
    }
}

TEST_F(TimeSourceTest, AFinishedSourceReadsStoppedFromItsLastCallbackOn) {
    const int32_t index = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, 3, 1);
    std::vector<int32_t> states;
    // Records the state as the callback itself sees it. The third entry is stopped, so the state
    // changes before the last callback runs, not after it returns.
    g_actions[1] = [&] { states.push_back(TimeSource_GetState(index)); };
    EXPECT_EQ(TimeSource_GetState(index), TIMESOURCE_INITIAL);
    Updates(2);
    EXPECT_TRUE(g_fired.empty()) << "a new source counts nothing until started";
    TimeSource_Start(index);
    // These are updates 3 to 7. Three repetitions use up 3, 4 and 5, and the last two updates must
    // fire nothing.
    Updates(5);
    EXPECT_EQ(UpdatesOf(1), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(states, (std::vector<int32_t>{TIMESOURCE_ACTIVE, TIMESOURCE_ACTIVE, TIMESOURCE_STOPPED}));
    EXPECT_EQ(TimeSource_GetState(index), TIMESOURCE_STOPPED);
    EXPECT_EQ(TimeSource_GetTimeRemaining(index), 0);
    EXPECT_EQ(TimeSource_GetRepsRemaining(index), 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(index), 3);
    // Started again it runs its full repetitions, the completed count going on.
    TimeSource_Start(index);
    // Updates 8 to 11: three more fires in 8, 9 and 10, then nothing. The completed count goes
    // from 3 to 6, because only a reset or a reconfiguration clears it.
    Updates(4);
    EXPECT_EQ(UpdatesOf(1), (std::vector<int>{3, 4, 5, 8, 9, 10}));
    EXPECT_EQ(TimeSource_GetRepsCompleted(index), 6);
}

TEST_F(TimeSourceTest, StateChangesActOnWholeSubtrees) {
    // Parent every 3 frames, child every 2 frames with 1 repetition.
    const int32_t parent = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 3, -1, 1);
    const int32_t child = Create(parent, TIMESOURCE_FRAMES, 2, 1, 2);
    TimeSource_Start(parent);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_ACTIVE) << "starting a parent starts its descendants";
    // The child fires in update 2, which uses up its one repetition, while its parent stays
    // active.
    Updates(4);
    EXPECT_EQ(UpdatesOf(2), (std::vector<int>{2}));
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_STOPPED);
    // A used-up child made active by its parent's start expires once more.
    TimeSource_Start(parent);
    // The child's period is 2 frames, yet it fires in this very next update: a used-up source has
    // no time remaining and gets no fresh period from its parent's start. The completed count
    // rises to 2 although only one repetition was configured.
    Updates(1);
    EXPECT_EQ(UpdatesOf(2), (std::vector<int>{2, 5}));
    EXPECT_EQ(TimeSource_GetRepsCompleted(child), 2);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_STOPPED);

    // A paused parent still passes time on to an active child.
    TimeSource_Reset(child);
    // The pause comes before the child's start, so that the start is the last state change the
    // child receives and it runs under a paused parent.
    TimeSource_Pause(parent);
    TimeSource_Start(child);
    // The parent's fires so far are kept as a snapshot, so the check after the pause needs no
    // assumption about when it fired before.
    const std::vector<int> parentBefore = UpdatesOf(1);
    // Updates 6 and 7: after its reset the child counts a full period of 2 frames and fires in 7.
    Updates(2);
    EXPECT_EQ(UpdatesOf(2), (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(UpdatesOf(1), parentBefore);
    EXPECT_EQ(TimeSource_GetState(parent), TIMESOURCE_PAUSED);
}

TEST_F(TimeSourceTest, PauseKeepsElapsedAndStopBeginsAFreshPeriod) {
    const int32_t index = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 3, 2, 1);
    TimeSource_Start(index);
    Updates(2);
    TimeSource_Pause(index);
    Updates(5);
    // Two of the 3 frames had elapsed at the pause. The five paused updates add nothing, so one
    // frame is left, and the first update after the resume, number 8, fires.
    EXPECT_EQ(TimeSource_GetTimeRemaining(index), 1);
    TimeSource_Resume(index);
    Updates(1);
    EXPECT_EQ(UpdatesOf(1), (std::vector<int>{8}));
    Updates(2);
    // Updates 9 and 10 had used two frames of the second period. Stop drops them, so the time
    // remaining goes back to the full 3.
    TimeSource_Stop(index);
    EXPECT_EQ(TimeSource_GetState(index), TIMESOURCE_STOPPED);
    EXPECT_EQ(TimeSource_GetTimeRemaining(index), 3);
    TimeSource_Start(index);
    // Updates 11 to 13 make up the fresh period. The fire in 13 is the second and last repetition.
    Updates(3);
    EXPECT_EQ(UpdatesOf(1), (std::vector<int>{8, 13})) << "the remaining repetition after a fresh period";
    // Stop leaves a used-up source as it is.
    TimeSource_Stop(index);
    // Reads 0 and not 3: with no repetitions left, stop does not put back a full period.
    EXPECT_EQ(TimeSource_GetTimeRemaining(index), 0);
}

TEST_F(TimeSourceTest, ResetAndReconfigureClearCountersOnlyOnTheNamedSource) {
    const int32_t parent = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 1);
    const int32_t child = Create(parent, TIMESOURCE_FRAMES, 1, -1, 2);
    TimeSource_Start(parent);
    Updates(3);
    // The reset sends parent and child back to the initial state, but only the parent's completed
    // count becomes 0. The child keeps its 3.
    TimeSource_Reset(parent);
    EXPECT_EQ(TimeSource_GetState(parent), TIMESOURCE_INITIAL);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_INITIAL);
    EXPECT_EQ(TimeSource_GetRepsCompleted(parent), 0);
    EXPECT_EQ(TimeSource_GetRepsCompleted(child), 3);
    // Starting the parent starts the child again as well, so the next update takes the child's
    // count from 3 to 4.
    TimeSource_Start(parent);
    Updates(1);
    RValue callback = Callback();
    // Reconfiguring acts like a reset on the subtree: the child returns to the initial state with
    // its count of 4 intact, while the parent takes new units, period and repetitions and begins
    // at 0.
    TimeSource_Reconfigure(parent, TIMESOURCE_SECONDS, &callback, nullptr, 4, 1, 0.5);
    EXPECT_EQ(TimeSource_GetState(child), TIMESOURCE_INITIAL);
    EXPECT_EQ(TimeSource_GetRepsCompleted(parent), 0);
    EXPECT_EQ(TimeSource_GetRepsRemaining(parent), 4);
    EXPECT_EQ(TimeSource_GetUnits(parent), TIMESOURCE_SECONDS);
    EXPECT_EQ(TimeSource_GetPeriod(parent), 0.5);
    EXPECT_EQ(TimeSource_GetRepsCompleted(child), 4);
    EXPECT_EQ(TimeSource_GetParent(child), parent) << "the parent stays";
}

TEST_F(TimeSourceTest, DestroyRefusesRootsAndParentsAndTreesGoAtOnce) {
    const int32_t parent = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 1);
    const int32_t child = Create(parent, TIMESOURCE_FRAMES, 1, -1, 2);
    const int32_t grandchild = Create(child, TIMESOURCE_FRAMES, 1, -1, 3);
    const int32_t count = TimeSource_Count();
    // Plain destroy refuses a source that has children. The unchanged count shows that no
    // descendant was removed either.
    TimeSource_Destroy(parent);
    EXPECT_EQ(console, "Error: Cannot destroy the time source (index " + std::to_string(parent) +
                           ") until its children have been destroyed\n");
    EXPECT_EQ(TimeSource_Count(), count);
    console.clear();
    TimeSource_Destroy(TIMESOURCE_GLOBAL);
    TimeSource_Destroy(TIMESOURCE_GAME);
    EXPECT_EQ(console, "Error: Cannot destroy a built-in time source\nError: Cannot destroy a built-in time source\n");
    // Takes the child and the grandchild, two sources, and leaves the parent above them in place.
    TimeSource_DestroyTree(child);
    EXPECT_TRUE(TimeSource_InTable(parent));
    EXPECT_FALSE(TimeSource_InTable(child));
    EXPECT_FALSE(TimeSource_InTable(grandchild));
    EXPECT_EQ(TimeSource_Count(), count - 2);
    // A root destroyed as a tree loses every source and stays.
    Create(TIMESOURCE_GLOBAL, TIMESOURCE_FRAMES, 1, -1, 4);
    TimeSource_DestroyTree(TIMESOURCE_GAME);
    EXPECT_FALSE(TimeSource_InTable(parent));
    EXPECT_TRUE(TimeSource_InTable(TIMESOURCE_GAME));
    // With a null buffer of size 0 the call only returns the number of children. The source under
    // the global root is untouched by clearing the game root.
    EXPECT_EQ(TimeSource_GetChildren(TIMESOURCE_GAME, nullptr, 0), 0);
    EXPECT_EQ(TimeSource_GetChildren(TIMESOURCE_GLOBAL, nullptr, 0), 1);
    // Indices are never given out again.
    EXPECT_GT(Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 5), grandchild + 1);
}

TEST_F(TimeSourceTest, CallbacksMayDestroyAndCreateSources) {
    // Siblings 1, 2 and 3 expire in the same update; 1 destroys itself and
    // sibling 2, and makes a started source 4 (which may take 2's record).
    const int32_t first = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 1);
    const int32_t second = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 2);
    const int32_t third = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 3);
    int32_t made = -1;
    bool existsAfterOwnDestroy = true;
    // The locals are captured by reference, so this may run only while the test body is driving
    // updates.
    g_actions[1] = [&] {
        // If destroying its own source did not take effect, the callback would run again; this
        // keeps it from making a second source.
        if (made >= 0) return;
        TimeSource_Destroy(first);
        // Read while the source's own callback is still running: the index must leave the table at
        // once, not when the callback returns.
        existsAfterOwnDestroy = TimeSource_InTable(first);
        TimeSource_Destroy(second);
        made = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 4);
        TimeSource_Start(made);
    };
    // New sources are not running, even under an active root, so each needs its own start.
    for (int32_t index : {first, second, third}) TimeSource_Start(index);
    // In update 1 sources 1 and 3 fire; in update 2, sources 3 and 4. Source 4 is started during
    // the first walk but must not join it.
    Updates(2);
    EXPECT_FALSE(existsAfterOwnDestroy);
    EXPECT_EQ(UpdatesOf(1), (std::vector<int>{1}));
    EXPECT_TRUE(UpdatesOf(2).empty()) << "a sibling destroyed before its turn does not run";
    EXPECT_EQ(UpdatesOf(3), (std::vector<int>{1, 2}));
    EXPECT_EQ(UpdatesOf(4), (std::vector<int>{2})) << "a source made in a callback waits for the next update";
    std::vector<int32_t> children(4);
    // The buffer has room for 4 so that an extra child would show in the returned count. Order is
    // by creation: third comes before made, even if made reuses an older record.
    ASSERT_EQ(TimeSource_GetChildren(TIMESOURCE_GAME, children.data(), 4), 2);
    EXPECT_EQ(children[0], third);
    EXPECT_EQ(children[1], made);
}

TEST_F(TimeSourceTest, DestroyingATreeFromACallbackInsideItMarksItForTheWalk) {
    const int32_t parent = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 1);
    const int32_t child = Create(parent, TIMESOURCE_FRAMES, 1, -1, 2);
    const int32_t sibling = Create(parent, TIMESOURCE_FRAMES, 1, -1, 3);
    // Runs while the update walk is inside the very tree being destroyed, so the walk must survive
    // losing both the current source and its parent.
    g_actions[2] = [&] { TimeSource_DestroyTree(parent); };
    TimeSource_Start(parent);
    Updates(3);
    // The parent fires, then the child, whose callback removes the tree before the sibling's turn.
    // The two later updates add nothing, which leaves exactly 2 fires.
    EXPECT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(UpdatesOf(1), (std::vector<int>{1}));
    EXPECT_EQ(UpdatesOf(2), (std::vector<int>{1}));
    EXPECT_TRUE(UpdatesOf(3).empty());
    for (int32_t index : {parent, child, sibling}) EXPECT_FALSE(TimeSource_InTable(index));
    EXPECT_EQ(TimeSource_GetChildren(TIMESOURCE_GAME, nullptr, 0), 0);
}

TEST_F(TimeSourceTest, CallLaterRunsOnceOrUntilCancelled) {
    const int32_t count = TimeSource_Count();
    // 0.05 s with updates of 20000 microseconds passes 50000 in the third update, at 60000.
    const int32_t once = Later(TIMESOURCE_SECONDS, 0.05, false);
    EXPECT_FALSE(TimeSource_InTable(once)) << "call_later sources stand in no table";
    // The count includes call_later sources although InTable does not find them, so it is the way
    // to see that one has been released.
    EXPECT_EQ(TimeSource_Count(), count + 1);
    Updates(5, 20000);
    EXPECT_EQ(UpdatesOf(-1), (std::vector<int>{3}));
    EXPECT_EQ(TimeSource_Count(), count);
    // The source was released after its only call, so cancelling it now is reported as an unknown
    // index.
    TimeSource_CallCancel(once);
    EXPECT_EQ(console, "Error: Index " + std::to_string(once) + " does not correspond to an existing time source\n");

    g_fired.clear();
    const int32_t loop = Later(TIMESOURCE_FRAMES, 1, true);
    int calls = 0;
    // call_later passes no argument, hence tag -1. The fourth call cancels its own source from
    // inside the callback, and updates 5 and 6 of this run must not call it again.
    g_actions[-1] = [&] {
        if (++calls == 4) TimeSource_CallCancel(loop);
    };
    Updates(6);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(TimeSource_Count(), count);

    // call_cancel names call_later sources only.
    console.clear();
    // A source in the table is refused with the unknown-index message and must still exist
    // afterwards.
    const int32_t created = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 1);
    TimeSource_CallCancel(created);
    EXPECT_EQ(console, "Error: Index " + std::to_string(created) + " does not correspond to an existing time source\n");
    EXPECT_TRUE(TimeSource_InTable(created));
}

TEST_F(TimeSourceTest, MisuseThroughAnIndexPrintsItsMessageAndChangesNothing) {
    const int32_t index = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 1, -1, 1);
    TimeSource_Destroy(index);
    // The message is the complete console text expected from one call. State changes on roots are
    // refused with a message, but reading a root's missing period, state or parent gives -1
    // silently. Asking for the children of an unknown index does both: it prints and returns -1.
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { TimeSource_Start(index); }, "Error: Index " + std::to_string(index) + " does not correspond to an existing time source\n"},
        {[] { TimeSource_Start(99999); }, "Error: Index 99999 does not correspond to an existing time source\n"},
        {[] { TimeSource_Destroy(2); }, "Error: Index 2 does not correspond to an existing time source\n"},
        {[] { TimeSource_Start(TIMESOURCE_GLOBAL); }, "Error: Cannot change the state of a stateless built-in time source\n"},
        {[] { TimeSource_Pause(TIMESOURCE_GLOBAL); }, "Error: Cannot change the state of a stateless built-in time source\n"},
        {[] { TimeSource_Stop(TIMESOURCE_GAME); }, "Error: Cannot stop a built-in time source\n"},
        {[] { TimeSource_Reset(TIMESOURCE_GAME); }, "Error: Cannot reset a built-in time source\n"},
        {[] { TimeSource_Reconfigure(TIMESOURCE_GLOBAL, 0, nullptr, nullptr, 1, 1, 1); },
         "Error: Cannot reset a built-in time source\n"},
        {[] { EXPECT_EQ(TimeSource_GetPeriod(TIMESOURCE_GAME), -1); }, ""},
        {[] { EXPECT_EQ(TimeSource_GetState(TIMESOURCE_GLOBAL), -1); }, ""},
        {[] { EXPECT_EQ(TimeSource_GetParent(TIMESOURCE_GAME), -1); }, ""},
        {[] { EXPECT_EQ(TimeSource_GetChildren(-7, nullptr, 0), -1); },
         "Error: Index -7 does not correspond to an existing time source\n"},
    };
    for (const Case& c : cases) {
        console.clear();
        c.call();
        EXPECT_EQ(console, c.message);
    }
    // The refused stop and reset must not have halted the game root, since sources beneath it
    // depend on it for updates.
    EXPECT_EQ(TimeSource_GetState(TIMESOURCE_GAME), TIMESOURCE_ACTIVE);
}

TEST_F(TimeSourceTest, BadConfigurationsRaiseTheirErrorAndMakeNothing) {
    RValue number;
    RValue_InitReal(&number, 3);
    RValue text = Str("f");
    RValue notCallable;
    RValue_InitReal(&notCallable, -12);
    // Each row breaks one setting and keeps the others valid, so the message can come from that
    // setting alone. A null callback here stands for the valid one put in below. Of the negative
    // repetition values, -1 is legal and means endless, while -5 is refused.
    struct Case {
        int32_t units;
        const RValue* callback;
        const RValue* args;
        int64_t reps;
        int32_t expiry;
        const char* error;
    } cases[] = {
        {2, nullptr, nullptr, 1, 1, "Illegal time source unit type: 2"},
        {-1, nullptr, nullptr, 1, 1, "Illegal time source unit type: -1"},
        {0, &text, nullptr, 1, 1, "Time source callback must be a method or function"},
        {0, &notCallable, nullptr, 1, 1, "Time source callback must be a method or function"},
        {0, nullptr, &number, 1, 1, "Time source callback arguments must be an array"},
        {0, nullptr, nullptr, 0, 1, "Illegal time source repetition value: 0"},
        {0, nullptr, nullptr, -5, 1, "Illegal time source repetition value: -5"},
        {0, nullptr, nullptr, 1, 2, "Illegal time source expiry type: 2"},
    };
    RValue callback = Callback();
    // Its period of 4 and 2 repetitions differ from the values passed in the loop, so even a
    // partly applied reconfiguration would show.
    const int32_t existing = Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, 4, 2, 1);
    for (const Case& c : cases) {
        const int32_t count = TimeSource_Count();
        ClearShownError();
        const RValue* given = c.callback != nullptr ? c.callback : &callback;
        EXPECT_EQ(TimeSource_Create(TIMESOURCE_GAME, c.units, given, c.args, c.reps, c.expiry, 1), -1);
        EXPECT_EQ(LastErrorMessage(), c.error);
        EXPECT_EQ(TimeSource_Count(), count);
        // Both calls must raise the same text. Without this clear, the error from the create could
        // make the reconfigure check pass by itself.
        ClearShownError();
        TimeSource_Reconfigure(existing, c.units, given, c.args, c.reps, c.expiry, 1);
        EXPECT_EQ(LastErrorMessage(), c.error);
        EXPECT_EQ(TimeSource_GetPeriod(existing), 4) << "a failed reconfiguration keeps the old settings";
        EXPECT_EQ(TimeSource_GetRepsRemaining(existing), 2);
    }
    ClearShownError();
    RValue_Free(&text);
}

}  // namespace

TEST_F(TimeSourceTest, CallbacksWithoutArgumentsSurviveReplacingTheirOwnCallbackAndACollection) {
    // A function id and a method, neither with arguments (the callback sees
    // no tag). The method is held by its source alone; its own call replaces
    // it and collects, so only the running call keeps it.
    RValue number = Callback();
    RValue method;
    ASSERT_TRUE(Method_FromFunctionId(&method, Builtin_FindId("ts_fire")));
    const int32_t byNumber = TimeSource_Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, &number, nullptr, -1, 1, 1);
    const int32_t byMethod = TimeSource_Create(TIMESOURCE_GAME, TIMESOURCE_FRAMES, &method, nullptr, -1, 1, 1);
    // Drops the test's own hold on the method; otherwise this local could keep it alive and the
    // collection would prove nothing.
    RValue_InitUndefined(&method);
    int calls = 0;
    g_actions[-1] = [&] {
        // Both sources log tag -1 and share this action. The number's source was made first and
        // runs first, so the second call in update 1 is the method's own.
        if (++calls != 2) return;
        RValue replacement = Callback();
        // Replaces the callback while the method is still being called, which takes away the
        // source's hold on it just before the collection.
        TimeSource_Reconfigure(byMethod, TIMESOURCE_FRAMES, &replacement, nullptr, -1, 1, 1);
        TimeSource_Start(byMethod);  // a reconfigured source waits for a start
        GC_Collect();
    };
    TimeSource_Start(byNumber);
    TimeSource_Start(byMethod);
    // Two fires per update give 6. The source restarted inside update 1 waits for update 2, so it
    // does not fire twice in the first.
    Updates(3);
    EXPECT_EQ(calls, 6) << "both sources run every update, the method's before and after its replacement";
    EXPECT_EQ(UpdatesOf(-1), (std::vector<int>{1, 1, 2, 2, 3, 3}));
}
