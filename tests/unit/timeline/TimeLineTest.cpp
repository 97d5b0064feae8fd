// Timelines: the moment lookups and edits of one timeline, the table with
// its slots and names, the TMLN chunk as the builder writes it and as a
// damaged file gives it, and the timeline built-ins with their argument
// modes and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefKind.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Code/SharedString.h"
#include "Files/Run/Run.h"
#include "Files/Object/Object_Class.h"
#include "Files/Particle/Particle.h"
#include "Files/Script/Script_Main.h"
#include "Files/TimeLine/TimeLine.h"
#include "tests/support/BuiltinCalls.h"
#include "tests/support/LoadedGameTest.h"
#include "tests/support/RunnerTestEnv.h"
#include "tests/support/ValueMakers.h"

namespace {

// Initialised before main runs, so the environment is registered by the time the tests start.
const auto* const g_environment = AddRunnerTestEnvironment();

// Steps of the moments, in order.
std::vector<int32_t> Steps(const CTimeLine& timeline) {
    std::vector<int32_t> steps;
    // Goes through the public count and time calls, so one comparison checks the number of moments
    // and their order together.
    for (int32_t i = 0; i < timeline.GetMomentCount(); ++i) steps.push_back(timeline.GetMomentTime(i));
    return steps;
}

// A timeline with an event moment (no code) at each step.
void AddEvents(CTimeLine& timeline, std::initializer_list<int32_t> steps) {
    // The timeline takes ownership of each event, so callers must not delete them. Callers pass
    // the steps in ascending order, as the lookups expect.
    for (int32_t step : steps) timeline.AppendEvent(step, new CEvent());
}

TEST(TimeLineMoments, LookupsByStepAndPosition) {
    CTimeLine timeline;
    AddEvents(timeline, {10, 20, 30});
    struct Case {
        double position;
        // Both results are indices, not steps. Position 15 lies between steps 10 and 20, so the
        // first moment at or after it is 1 and the last at or before it is 0. Outside the range
        // the results are the moment count (3 for position 31) and -1 (for position 5), so a
        // caller must check them before use.
        int32_t firstAtOrAfter;
        int32_t lastAtOrBefore;
    } cases[] = {{5, 0, -1}, {10, 0, 0}, {15, 1, 0}, {20, 1, 1}, {30, 2, 2}, {31, 3, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(timeline.FindFirstMomentAtOrAfter(c.position), c.firstAtOrAfter) << c.position;
        EXPECT_EQ(timeline.FindLastMomentAtOrBefore(c.position), c.lastAtOrBefore) << c.position;
    }
    EXPECT_EQ(timeline.FindMoment(20), 1);
    EXPECT_EQ(timeline.FindMoment(25), -1);
    // An index out of range gives step 0, which looks the same as a real moment at step 0;
    // GetMoment returns null for it instead.
    EXPECT_EQ(timeline.GetMomentTime(-1), 0);
    EXPECT_EQ(timeline.GetMomentTime(3), 0);
    EXPECT_EQ(timeline.GetMoment(3), nullptr);
    EXPECT_EQ(timeline.GetMoment(-1), nullptr);

    CTimeLine empty;
    // With no moments the two lookups give 0 and -1, so a loop from the first to the last runs
    // zero times.
    EXPECT_EQ(empty.FindFirstMomentAtOrAfter(0), 0);
    EXPECT_EQ(empty.FindLastMomentAtOrBefore(100), -1);
    EXPECT_EQ(empty.GetMomentTime(empty.GetMomentCount() - 1), 0) << "the last step of no moments";
}

TEST(TimeLineMoments, ScriptsAreInsertedInStepOrderAndReplaceAnExistingStep) {
    CTimeLine timeline;
    // The order of the steps covers an empty timeline, then an insertion at the front, in the
    // middle and at the end.
    timeline.AddMomentScript(20, 1);
    timeline.AddMomentScript(10, 2);
    timeline.AddMomentScript(15, 3);
    timeline.AddMomentScript(30, 4);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{10, 15, 20, 30}));
    EXPECT_EQ(timeline.GetMoment(1)->script, 3);
    timeline.AddMomentScript(15, 9);
    EXPECT_EQ(timeline.GetMoment(1)->script, 3) << "adding at an existing step changes nothing";

    CTimeLine events;
    AddEvents(events, {10, 20});
    // Unlike AddMomentScript, this call changes a moment that already exists: the one at step 20
    // turns from an event moment into a script moment.
    events.SetMomentScript(20, 7);
    const TimeLineMoment* moment = events.GetMoment(1);
    EXPECT_TRUE(moment->hasScript);
    EXPECT_EQ(moment->script, 7);
    EXPECT_EQ(moment->event, nullptr) << "the event it replaced is released";
    EXPECT_EQ(events.GetMoment(0)->hasScript, false);
}

// A removed moment is gone: the later ones move down and the count drops.
TEST(TimeLineMoments, RemovingAMomentShortensTheTimeline) {
    struct Case {
        int32_t removed;
        // The last case names a step that has no moment, and the timeline must stay as it was.
        std::vector<int32_t> left;
    } cases[] = {
        {10, {20, 30}},
        {20, {10, 30}},
        {30, {10, 20}},
        {25, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        CTimeLine timeline;
        timeline.AddMomentScript(10, 1);
        timeline.AddMomentScript(20, 2);
        // The event is appended after two script moments, so removing an earlier step has to move
        // moments of both kinds.
        AddEvents(timeline, {30});
        timeline.RemoveMoment(c.removed);
        EXPECT_EQ(Steps(timeline), c.left) << "removing " << c.removed;
        EXPECT_EQ(timeline.FindMoment(c.removed), -1);
    }
    CTimeLine empty;
    empty.RemoveMoment(0);
    EXPECT_EQ(empty.GetMomentCount(), 0);
}

TEST(TimeLineMoments, ClearReleasesEventsAndScripts) {
    CTimeLine timeline;
    AddEvents(timeline, {5, 6});
    timeline.AddMomentScript(7, 1);
    timeline.Clear();
    EXPECT_EQ(timeline.GetMomentCount(), 0);
    // A cleared timeline can be filled again and starts with no trace of the old steps.
    timeline.AddMomentScript(3, 1);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{3}));
}

// The timeline table is global. Setting it up and freeing it around each test makes the indices
// start at 0 every time.
class TimeLineTable : public ::testing::Test {
protected:
    void SetUp() override { TimeLine_Init(); }
    void TearDown() override { TimeLine_FreeAll(); }
};

TEST_F(TimeLineTable, AddedTimelinesAreNamedByTheirIndex) {
    EXPECT_EQ(TimeLine_Add(), 0);
    EXPECT_EQ(TimeLine_Add(), 1);
    EXPECT_STREQ(TimeLine_GetName(1), "__newtimeline1");
    EXPECT_EQ(TimeLine_Find("__newtimeline1"), 1);
    EXPECT_EQ(TimeLine_Find("__newtimeline7"), -1);
    EXPECT_EQ(TimeLine_Find(nullptr), -1);
    // With two timelines present, 2 is the first index past the end. Bad indices give a
    // placeholder text, not null.
    for (int32_t bad : {-1, 2, 1000})
        EXPECT_STREQ(TimeLine_GetName(bad), "<undefined>") << bad;
}

// Deleting empties the slot; every other timeline keeps its index and name.
TEST_F(TimeLineTable, DeletingKeepsTheOtherIndices) {
    for (int i = 0; i < 3; ++i) TimeLine_Add();
    CTimeLine* last = TimeLine_Get(2);
    EXPECT_TRUE(TimeLine_Delete(1));
    // The count covers slots, including emptied ones, while the used count leaves them out: three
    // slots, two timelines.
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountUsed(), 2);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_EQ(TimeLine_Get(1), nullptr);
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    // The very same object is still there, so pointers to other timelines survive a deletion.
    EXPECT_EQ(TimeLine_Get(2), last);
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline2");
    EXPECT_FALSE(TimeLine_Delete(1)) << "an empty slot";
    EXPECT_FALSE(TimeLine_Delete(-1));
    EXPECT_FALSE(TimeLine_Delete(3));
    EXPECT_EQ(TimeLine_Add(), 3) << "adding appends";
    std::vector<int32_t> ids;
    TimeLine_CollectIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3}));
}

// ---- Games with timelines ----

class TimeLineGame : public LoadedGameTest {
protected:
    TimeLineGame() : LoadedGameTest({.showErrors = true}) {}
    // Clears the error text left by an earlier test, so that Reported starts out empty.
    void SetUp() override { Error_SetLastText(nullptr); }

    RValue Call(const char* name, std::vector<RValue> args) {
        // Forgetting the previous error first means that whatever Reported returns afterwards came
        // from this call.
        ClearShownError();
        RValue result = CallBuiltinNamed(name, static_cast<int>(args.size()), args.data());
        // The arguments are released here once the built-in has returned; the result is left to
        // the caller.
        for (RValue& a : args) RValue_Free(&a);
        return result;
    }
    double CallReal(const char* name, std::vector<RValue> args) {
        RValue r = Call(name, std::move(args));
        // A result that is not a number becomes -999, which no test expects, so a wrong result
        // type fails the comparison.
        const double d = RValue_IsNumber(&r) ? r.real : -999;
        RValue_Free(&r);
        return d;
    }
    // The message of the last error a call reported ("" for none).
    static std::string Reported() { return LastErrorMessage(); }
    static RValue TimeLineRef(int32_t index) {
        RValue v;
        RValue_InitRef(&v, REFKIND_TIMELINE, index);
        return v;
    }
};

// The tests rely on these positions: slot 0 has a moment with code at 10 and one without at 20,
// slot 1 is empty, and slot 2 holds a timeline that has no name.
constexpr const char* kThreeSlots = R"(
[timeline tl_first]
[moment tl_first 10]
    push.i.e 1
    popz.i
[moment tl_first 20 code = none]
[timeline none]
[timeline tl_nameless]
name = none
[moment tl_nameless 5]
    push.i.e 2
    popz.i
)";

TEST_F(TimeLineGame, TheChunkFillsSlotsNamesAndMoments) {
    ASSERT_TRUE(Load(std::string(kThreeSlots))) << output;
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountUsed(), 2);
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(0), "tl_first");
    // A timeline without a name gives null, while an empty slot gives "<undefined>", so callers
    // have to expect both.
    EXPECT_EQ(TimeLine_GetName(2), nullptr);
    EXPECT_EQ(TimeLine_Find("tl_first"), 0);
    EXPECT_EQ(TimeLine_Find("tl_nameless"), -1) << "a timeline without a name is never found";
    const CTimeLine* first = TimeLine_Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Steps(*first), (std::vector<int32_t>{10, 20}));
    ASSERT_NE(first->GetMoment(0)->event, nullptr);
    EXPECT_NE(first->GetMoment(0)->event->code, nullptr);
    ASSERT_NE(first->GetMoment(1)->event, nullptr);
    // A moment without code still has an event object; just its code pointer is null. Anything
    // running moments must check the code as well as the event.
    EXPECT_EQ(first->GetMoment(1)->event->code, nullptr) << "a moment without code";
    EXPECT_TRUE(TimeLine_Prepare());

    // The next game starts from an empty table.
    ASSERT_TRUE(Load(std::string("")));
    EXPECT_EQ(TimeLine_Count(), 0);
}

// Each field of the first record made unsound in turn: the load stops with
// a damage report instead of reading outside the file.
TEST_F(TimeLineGame, DamagedChunksStopTheLoad) {
    const std::vector<uint8_t> good = BuildGame(kThreeSlots);
    const size_t data = ChunkData(good, "TMLN");
    // Offsets in the chunk are positions in the whole file, so each value read here is used
    // directly as the place of the next read: from the record to its first event, and from there
    // to the event's action.
    const uint32_t record = FileU32(good, data + 4);
    const uint32_t event = FileU32(good, record + 12);
    const uint32_t action = FileU32(good, event + 4);
    struct Case {
        const char* what;
        size_t at;
        // 0xFFFFFFF0 is 4294967280 when printed unsigned, as the record report shows it. The code
        // index is reported as signed, so 0xFFFFFFFE appears as -2.
        uint32_t value;
        const char* report;
    } cases[] = {
        {"slot count", data, 1000, "counts 1000 timelines"},
        {"record offset", data + 4, 0xFFFFFFF0u, "record at 4294967280 lies outside the file"},
        {"name offset", record, 0xFFFFFFF0u, "its name lies outside the file"},
        {"moment count", record + 4, 0x40000000u, "moments at"},
        {"event offset", record + 12, 0xFFFFFFF0u, "the event of step 10"},
        {"action offset", event + 4, 0xFFFFFFF0u, "the action of step 10"},
        {"code index", action + 32, 77, "names code index 77"},
        {"negative code index", action + 32, 0xFFFFFFFEu, "names code index -2"},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so exactly one field is wrong and the report must name
        // that one.
        std::vector<uint8_t> file = good;
        SetFileU32(file, c.at, c.value);
        EXPECT_FALSE(Load(file)) << c.what;
        EXPECT_NE(output.find("Damaged game file: timeline"), std::string::npos) << c.what << "\n" << output;
        EXPECT_NE(output.find(c.report), std::string::npos) << c.what << "\n" << output;
    }
    // Two bytes are too few for the 32-bit slot count that the chunk begins with.
    EXPECT_FALSE(Load(BuildGame("[chunk TMLN exact]\nu16 1\n")));
    EXPECT_NE(output.find("timeline chunk of 2 bytes has no count"), std::string::npos) << output;
}

TEST_F(TimeLineGame, ArgumentModesAndResultsOfTheBuiltins) {
    ASSERT_TRUE(Load(std::string(kThreeSlots))) << output;
    // The built-ins differ in what they report. timeline_exists stays silent, while timeline_size
    // and timeline_max_moment report an index out of range. The "max is 3" in their messages is
    // the number of slots, so 3 itself is already refused. An empty report means that no error may
    // appear.
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
        std::string report;
    } cases[] = {
        {"timeline_exists", {0}, 1, ""},
        {"timeline_exists", {1}, 0, ""},
        {"timeline_exists", {-1}, 0, ""},
        {"timeline_exists", {99}, 0, ""},
        {"timeline_size", {0}, 2, ""},
        {"timeline_size", {1}, -1, ""},  // in range but empty: not reported
        {"timeline_size", {99}, -1, "timeline_size argument 1 invalid reference to (timeline) - requested 99 max is 3"},
        {"timeline_size", {-1}, -1, "timeline_size argument 1 invalid reference to (timeline) - requested -1 max is 3"},
        {"timeline_max_moment", {0}, 20, ""},
        {"timeline_max_moment", {3}, -1,
         "timeline_max_moment argument 1 invalid reference to (timeline) - requested 3 max is 3"},
        {"timeline_delete", {1}, 0, "Trying to delete non-existing timeline."},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double a : c.args) args.push_back(Real(a));
        EXPECT_EQ(CallReal(c.name, args), c.result) << c.name << "(" << c.args[0] << ")";
        EXPECT_EQ(Reported(), c.report) << c.name << "(" << c.args[0] << ")";
    }

    RValue undefinedArg;
    RValue_InitUndefined(&undefinedArg);
    EXPECT_EQ(CallReal("timeline_exists", {undefinedArg}), 0);
    EXPECT_EQ(Reported(), "") << "silent: undefined is not reported";
    RValue pathRef;
    // Index 0 is an existing timeline, so a result of 0 shows that the kind of the reference is
    // checked and not just its index.
    RValue_InitRef(&pathRef, REFKIND_PATH, 0);
    EXPECT_EQ(CallReal("timeline_exists", {pathRef}), 0);
    EXPECT_EQ(Reported(), "") << "silent: a reference of another kind is not reported";
    RValue name = Call("timeline_get_name", {pathRef});
    EXPECT_EQ(Reported(), "timeline_get_name argument 1 incorrect type (path) expecting a timeline") << "type only";
    EXPECT_STREQ(SharedString_Text(name.str), "<undefined>");
    RValue_Free(&name);
    name = Call("timeline_get_name", {Real(99)});
    EXPECT_EQ(Reported(), "") << "type only: an index out of range is not reported";
    RValue_Free(&name);
    name = Call("timeline_get_name", {TimeLineRef(0)});
    ASSERT_TRUE(RValue_IsString(&name));
    EXPECT_STREQ(SharedString_Text(name.str), "tl_first");
    RValue_Free(&name);
    // Slot 1 is in range but empty, and gives the same placeholder as an index past the end.
    name = Call("timeline_get_name", {Real(1)});
    EXPECT_STREQ(SharedString_Text(name.str), "<undefined>");
    RValue_Free(&name);
}

TEST_F(TimeLineGame, BuiltinsAddEditAndDeleteTimelines) {
    ASSERT_TRUE(Load(std::string(kThreeSlots))) << output;
    RValue added = Call("timeline_add", {});
    ASSERT_TRUE(RValue_IsRef(&added));
    EXPECT_EQ(RValue_RefKindOf(&added), static_cast<uint32_t>(REFKIND_TIMELINE));
    // The three slots of the loaded game include the empty one, so the new timeline is appended at
    // 3 and does not fill slot 1.
    EXPECT_EQ(RValue_RefIndexOf(&added), 3);
    for (double step : {50, 10, 30}) Call("timeline_moment_add_script", {TimeLineRef(3), Real(step), Real(0)});
    EXPECT_EQ(Steps(*TimeLine_Get(3)), (std::vector<int32_t>{10, 30, 50}));
    // The built-in replaces the script at a step already in use, whereas
    // CTimeLine::AddMomentScript on its own would leave the old one.
    Call("timeline_moment_add_script", {TimeLineRef(3), Real(30), Real(4)});
    EXPECT_EQ(TimeLine_Get(3)->GetMoment(1)->script, 4) << "an existing step takes the new script";

    Call("timeline_moment_clear", {TimeLineRef(3), Real(10)});
    EXPECT_EQ(CallReal("timeline_size", {TimeLineRef(3)}), 2);
    EXPECT_EQ(CallReal("timeline_max_moment", {TimeLineRef(3)}), 50);
    Call("timeline_clear", {TimeLineRef(3)});
    EXPECT_EQ(CallReal("timeline_size", {TimeLineRef(3)}), 0);
    // An existing timeline with no moments gives 0 here; -1 is the answer for a timeline that
    // cannot be found.
    EXPECT_EQ(CallReal("timeline_max_moment", {TimeLineRef(3)}), 0);

    // Deleting timeline 0 leaves timeline 2 where it was.
    const CTimeLine* third = TimeLine_Get(2);
    EXPECT_EQ(CallReal("timeline_delete", {TimeLineRef(0)}), 1);
    EXPECT_EQ(Reported(), "");
    EXPECT_EQ(CallReal("timeline_exists", {Real(0)}), 0);
    EXPECT_EQ(TimeLine_Get(2), third);
    EXPECT_EQ(CallReal("timeline_size", {Real(2)}), 1);
}

// A method stands for the script it runs; a method of a built-in names no
// script, so its moment runs nothing.
TEST_F(TimeLineGame, MethodsGiveMomentsTheirScripts) {
    ASSERT_TRUE(Load(std::string("[script sc_moment]\n    push.i.e 0\n    popz.i\n"))) << output;
    // A script's function id is its index plus a fixed base. The test uses both forms: the id for
    // the method and the bare index for the third moment.
    const int32_t script = FUNCTION_ID_SCRIPT_BASE + Script_FindIndex("sc_moment");
    RValue undefinedSelf;
    RValue_InitUndefined(&undefinedSelf);
    RValue ofScript = Call("method", {undefinedSelf, Real(script)});
    RValue ofBuiltin = Call("method", {undefinedSelf, Real(Builtin_FindId("timeline_size"))});
    ASSERT_TRUE(RValue_IsObject(&ofScript));
    ASSERT_TRUE(RValue_IsObject(&ofBuiltin));
    const int32_t timeline = TimeLine_Add();
    Call("timeline_moment_add_script", {TimeLineRef(timeline), Real(1), ofScript});
    Call("timeline_moment_add_script", {TimeLineRef(timeline), Real(2), ofBuiltin});
    Call("timeline_moment_add_script", {TimeLineRef(timeline), Real(3), Real(script - FUNCTION_ID_SCRIPT_BASE)});
    const CTimeLine* line = TimeLine_Get(timeline);
    // Stops the test if a moment is absent, since GetMoment would return null and the lines below
    // read through it.
    ASSERT_EQ(line->GetMomentCount(), 3);
    // The method was made from a function id and that id is what gets stored, while the third
    // moment keeps the bare index it was given. Code that runs moments therefore has to accept
    // both forms.
    EXPECT_EQ(line->GetMoment(0)->script, script);
    EXPECT_EQ(line->GetMoment(1)->script, -1);
    EXPECT_EQ(line->GetMoment(2)->script, script - FUNCTION_ID_SCRIPT_BASE);
}

}  // namespace
