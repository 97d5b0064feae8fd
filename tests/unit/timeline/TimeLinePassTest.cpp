// The timeline pass: which moments a running instance's timeline passes
// run, in which order and in which pass, forward, backward and at speed 0,
// with and without looping; which instances take part; moments that move
// the position or edit their own timeline; moments that run scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Builtin.h"
#include "Files/Code/BuiltinCall.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RuntimeError.h"
#include "Files/Instance/CInstance.h"
#include "Files/Object/Event_Perform.h"
#include "Files/Object/EventType.h"
#include "Files/Run/Run.h"
#include "Files/Script/Script_Main.h"
#include "Files/TimeLine/TimeLine.h"
#include "tests/support/InstanceWorld.h"
#include "tests/support/LoadedGameTest.h"

namespace {

// "pass:timeline:step", one line per moment run, from the moments' code.
std::vector<std::string> g_ran;
int g_pass = 0;

void F_MomentLog(RValue&, CInstance*, CInstance*, int, RValue*) {
    const bool inMoment = Current_Event_Type == EVENT_TIMELINE_MOMENT;
    g_ran.push_back(std::to_string(g_pass) + ":" + std::to_string(Current_Event_Object) + ":" +
                    (inMoment ? std::to_string(Current_Event_Number) : "not a moment"));
}

constexpr const char* kGame = R"(
[object obj_runner]
[timeline tl_steps]
[moment tl_steps 0]
    call.i moment_log 0
    popz.v
[moment tl_steps 10]
    call.i moment_log 0
    popz.v
[moment tl_steps 20]
    call.i moment_log 0
    popz.v
[timeline tl_edits]
[moment tl_edits 5]
    push.i.e 1
    conv.i.v
    call.i timeline_clear 1
    popz.v
    call.i moment_log 0
    popz.v
[moment tl_edits 6]
    call.i moment_log 0
    popz.v
[timeline tl_jump]
[moment tl_jump 1]
    call.i moment_log 0
    popz.v
    push.i.e 100
    conv.i.v
    pop.v.v self.timeline_position
[script sc_log]
    call.i moment_log 0
    popz.v
)";

class TimeLinePass : public LoadedGameTest {
protected:
    TimeLinePass() : LoadedGameTest({.objects = true, .showErrors = true}) {
        builtins.emplace_back("moment_log", F_MomentLog);
    }
    void SetUp() override {
        ASSERT_TRUE(Load(std::string(kGame))) << output;
        world = new InstanceWorld(true);
        g_ran.clear();
        g_pass = 0;
    }
    void TearDown() override {
        delete world;
        LoadedGameTest::TearDown();
    }
    // An instance running timeline `index` from `position` at `speed`.
    CInstance* Runner(int32_t index, float position, float speed, bool loop) {
        CInstance* instance = world->AddInstance(nextId++, Object_FindByName("obj_runner"));
        InstancePathTimeline* record = instance->PathTimeline();
        record->i_timelineindex = index;
        record->i_timelineposition = position;
        record->i_timelineprevposition = position;
        record->i_timelinespeed = speed;
        instance->m_Instflags |= INSTFLAG_TIMELINE_RUNNING | (loop ? INSTFLAG_TIMELINE_LOOP : 0);
        return instance;
    }
    void Passes(int count) {
        for (int i = 0; i < count; ++i) {
            ++g_pass;
            Run_StepTimelines();
        }
    }

    InstanceWorld* world = nullptr;
    int32_t nextId = 100001;
};

// Moments at 0, 10 and 20 of timeline 0.
TEST_F(TimeLinePass, MomentsRunInThePassThatReachesThem) {
    struct Case {
        float position;
        float speed;
        bool loop;
        int passes;
        std::vector<std::string> ran;
        float positionAfter;
    } cases[] = {
        {0, 1, false, 25, {"1:0:0", "11:0:10", "21:0:20"}, 25},
        // Looping: the pass that runs the last moment goes back to 0.
        {0, 1, true, 23, {"1:0:0", "11:0:10", "21:0:20", "22:0:0"}, 2},
        {0, 2.5f, false, 10, {"1:0:0", "5:0:10", "9:0:20"}, 25},
        // Backward: the moments in (p + s, p], highest first.
        {20, -1, false, 25, {"1:0:20", "11:0:10", "21:0:0"}, -5},
        {20, -3, false, 7, {"1:0:20", "4:0:10", "7:0:0"}, -1},
        {20, -1, true, 22, {"1:0:20", "11:0:10", "21:0:0", "22:0:20"}, 19},
        {25, -10, false, 2, {"1:0:20", "2:0:10"}, 5},
        // Several moments in one pass run in step order.
        {0, 30, false, 1, {"1:0:0", "1:0:10", "1:0:20"}, 30},
        {30, -40, false, 1, {"1:0:20", "1:0:10", "1:0:0"}, -10},
    };
    for (const Case& c : cases) {
        delete world;
        world = new InstanceWorld(true);
        g_ran.clear();
        g_pass = 0;
        CInstance* instance = Runner(0, c.position, c.speed, c.loop);
        Passes(c.passes);
        EXPECT_EQ(g_ran, c.ran) << "from " << c.position << " at speed " << c.speed << (c.loop ? " looping" : "");
        EXPECT_FLOAT_EQ(instance->pPath->i_timelineposition, c.positionAfter) << c.position << " / " << c.speed;
    }
}

// At speed 0 the pass runs the moments between the previous position and
// one a script has set.
TEST_F(TimeLinePass, AtSpeedZeroAPositionSetByScriptCatchesUp) {
    CInstance* instance = Runner(0, 0, 0, false);
    Passes(1);
    EXPECT_TRUE(g_ran.empty());
    instance->pPath->i_timelineposition = 15;
    Passes(1);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"2:0:0", "2:0:10"}));
    Passes(1);
    EXPECT_EQ(g_ran.size(), 2u) << "nothing more until the position moves again";
    EXPECT_FLOAT_EQ(instance->pPath->i_timelineposition, 15);
}

TEST_F(TimeLinePass, OnlyRunningLiveInstancesOfExistingTimelinesTakePart) {
    Runner(0, 0, 1, false);                                   // runs
    Runner(0, 0, 1, false)->m_Instflags &= ~INSTFLAG_TIMELINE_RUNNING;
    Runner(0, 0, 1, false)->m_Instflags |= INSTFLAG_DEACTIVATED;
    Runner(0, 0, 1, false)->m_Instflags |= INSTFLAG_MARKED;
    Runner(-1, 0, 1, false);
    Runner(7, 0, 1, false);                                   // no such timeline
    CInstance* later = Runner(0, 0, 1, false);
    later->i_createcounter = g_PassCounter + 1;               // made after the pass began
    CInstance* bare = world->AddInstance(nextId++, Object_FindByName("obj_runner"));
    bare->m_Instflags |= INSTFLAG_TIMELINE_RUNNING;           // no timeline record
    Passes(1);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"1:0:0"}));
}

TEST_F(TimeLinePass, NothingRunsWhileARoomChangeIsPending) {
    Runner(0, 0, 1, false);
    PendingRoom = 0;
    Passes(1);
    PendingRoom = PENDING_ROOM_NONE;
    EXPECT_TRUE(g_ran.empty());
}

// The moment at 5 clears its own timeline and goes on running; the moment
// at 6 is gone by the time the loop reaches it.
TEST_F(TimeLinePass, AMomentMayClearItsOwnTimeline) {
    Runner(1, 5, 5, false);
    Passes(1);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"1:1:5"}));
    EXPECT_EQ(TimeLine_Get(1)->GetMomentCount(), 0);
}

TEST_F(TimeLinePass, APositionSetByAMomentStands) {
    CInstance* instance = Runner(2, 0, 2, false);
    Passes(1);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"1:2:1"}));
    EXPECT_FLOAT_EQ(instance->pPath->i_timelineposition, 100);
    EXPECT_FLOAT_EQ(instance->pPath->i_timelineprevposition, 0);
}

// Script moments name a script by index or function id; anything else
// names nothing and runs nothing.
TEST_F(TimeLinePass, ScriptMomentsRunTheScriptTheyName) {
    const int32_t script = Script_FindIndex("sc_log");
    ASSERT_GE(script, 0);
    const int32_t timeline = TimeLine_Add();
    CTimeLine* line = TimeLine_Get(timeline);
    line->AddMomentScript(1, script);
    line->AddMomentScript(2, script + FUNCTION_ID_SCRIPT_BASE);
    int32_t step = 3;
    for (int32_t bad : {-5, -100000, script + 1, INT32_MAX}) line->AddMomentScript(step++, bad);
    Runner(timeline, 1, 10, false);
    Passes(1);
    const std::string t = std::to_string(timeline);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"1:" + t + ":1", "1:" + t + ":2"}));
}

}  // namespace
