// A budgeted collection runs its phases in turn, a step at a time: a phase
// whose budget runs out goes on where it stopped at the next step (the
// dispose handlers first catching marking up with what scripts did in
// between), and every step adds its own time to the collection's once,
// whichever phase it ends in.
#include <map>
#include <vector>

#include "Files/Code/CScriptRef.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCInternal.h"
#include "Files/Run/Run.h"
#include "Files/Support/Linux/Timing.h"
#include "GCTestSupport.h"

namespace {
std::vector<ZZObjectBase*> g_disposed;

void RecordDisposal(RValue& result, CInstance* self, CInstance*, int, RValue*) {
    g_disposed.push_back(ObjectOf(self));
    RValue_InitUndefined(&result);
}

// Where a step left the collection: the phase it ran out of budget in, or
// GC_PHASE_FINISHED for the step that completed it.
int32_t PhaseAfterStep() {
    return GC_CollectedThisStep() ? int32_t(GC_PHASE_FINISHED) : g_GC.phase;
}
}  // namespace

class GCPhaseStepTest : public GCTest {
protected:
    static constexpr int LIVE = 4000;
    static constexpr int DEAD = 12000;

    void TearDown() override {
        GameRunning = false;
        g_disposed.clear();
        GCTest::TearDown();
    }

    // A rooted chain of LIVE structs with DEAD unreachable ones (disposable
    // when asked) between them in slot order: the next young collection is
    // spread over many steps of every phase, compaction included.
    void Build(bool disposable) {
        m_holder = NewStruct();
        Root(m_holder);
        ZZObjectBase* link = m_holder;
        for (int i = 0; i < LIVE + DEAD; ++i) {
            ZZObjectBase* made = NewStruct();
            if (i % 4 == 0) {
                Link(link, "next", made);
                link = made;
                m_live.push_back(made);
                continue;
            }
            if (disposable) {
                RValue handler;
                RValue_NewMethodObject(&handler);
                handler.flags = 0;
                AsMethod(handler.obj)->routine = RecordDisposal;
                made->AddValue("@@Dispose@@", &handler);
            }
            m_dead.push_back(made);
        }
        StepSlowly();
    }

    ZZObjectBase* m_holder = nullptr;
    std::vector<ZZObjectBase*> m_live;
    std::vector<ZZObjectBase*> m_dead;
};

TEST_F(GCPhaseStepTest, APhaseOutOfBudgetGoesOnWhereItStopped) {
    Build(false);
    const int32_t before = GC_LiveObjectCount();
    std::map<int32_t, int32_t> stepsEndedIn;
    int32_t lastPhase = GC_PHASE_MARK;
    int32_t lastCursor = -1;
    for (int32_t steps = 0; steps == 0 || !GC_CollectedThisStep(); ++steps) {
        ASSERT_LT(steps, 100000);
        GC_Step(-1);
        const int32_t phase = PhaseAfterStep();
        ++stepsEndedIn[phase];
        ASSERT_GE(phase, lastPhase) << "a phase is never entered again in one collection";
        // The slot walks move on from where the last step left them.
        if (phase == lastPhase && (phase == GC_PHASE_SWEEP || phase == GC_PHASE_COMPACT)) {
            ASSERT_GT(g_GC.cursor, lastCursor) << "phase " << phase;
        }
        lastPhase = phase;
        lastCursor = g_GC.cursor;
    }
    for (int32_t phase : {GC_PHASE_MARK, GC_PHASE_SWEEP, GC_PHASE_COMPACT})
        EXPECT_GT(stepsEndedIn[phase], 1) << "phase " << phase << " should take several steps";
    EXPECT_EQ(stepsEndedIn[GC_PHASE_FINISHED], 1);

    GCThread_WaitAndFlush();
    EXPECT_EQ(GC_LiveObjectCount(), before - DEAD) << "each dead struct freed once, each live one kept";
    for (ZZObjectBase* object : m_live) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
}

// Marking is over when the handlers begin, but scripts run between their
// steps: a dead object they store into a live one is marked at the next
// step, before any more handlers run, and so is not disposed.
TEST_F(GCPhaseStepTest, DisposeHandlersOverStepsSpareWhatScriptsMadeReachableMeanwhile) {
    GameRunning = true;
    Build(true);
    ASSERT_TRUE(StepInto(GC_PHASE_DISPOSE));
    ZZObjectBase* rescued = nullptr;
    for (ZZObjectBase* object : m_dead)
        if (object->gcSlot >= g_GC.cursor) rescued = object;
    ASSERT_NE(rescued, nullptr) << "some handlers should be left for later steps";
    Link(m_holder, "rescued", rescued);
    CWeakRef* seen = Watch(rescued);

    int32_t steps = 0;
    while (g_GC.state == GC_STATE_IN_PROGRESS && g_GC.phase == GC_PHASE_DISPOSE) {
        ASSERT_LT(++steps, 100000);
        GC_Step(-1);
    }
    EXPECT_FALSE(GC_CollectedThisStep()) << "handlers ran: the collection starts over";
    EXPECT_EQ(g_disposed.size(), m_dead.size() - 1);
    for (ZZObjectBase* object : g_disposed) ASSERT_NE(object, rescued);

    ASSERT_GT(StepUntilCollected(), 0);
    GCThread_WaitAndFlush();
    EXPECT_TRUE(Alive(seen));
    EXPECT_EQ(g_disposed.size(), m_dead.size() - 1) << "a disposed object is not disposed again";
    for (ZZObjectBase* object : m_live) ASSERT_EQ(GC_ObjectAt(object->gcSlot), object);
}

// The clock is read inside the step, so each step's share can only be less
// than the time the step took as seen from outside: counted twice, a step
// would exceed that. Every step that ends in a phase does some work in it,
// so the steps ending there add some time. A collection whose dispose
// handlers ran ends without completing: its last step counts as well. The
// clock counts whole microseconds and a collection's last step can take less
// than one, so each case runs a few collections: a step whose time is never
// added reads zero in all of them.
TEST_F(GCPhaseStepTest, EveryStepAddsItsTimeOnceWhicheverPhaseEndsIt) {
    struct Case {
        bool disposable;
        std::vector<int32_t> phases;  // those steps end in, the collection's end included
    };
    constexpr int COLLECTIONS = 8;
    for (const Case& c : {Case{false, {GC_PHASE_MARK, GC_PHASE_SWEEP, GC_PHASE_COMPACT, GC_PHASE_FINISHED}},
                          Case{true, {GC_PHASE_MARK, GC_PHASE_DISPOSE, GC_PHASE_FINISHED}}}) {
        SCOPED_TRACE(c.disposable);
        std::map<int32_t, int64_t> counted;
        for (int collection = 0; collection < COLLECTIONS; ++collection) {
            UnrootAll();
            m_live.clear();
            m_dead.clear();
            g_disposed.clear();
            GameRunning = false;
            GC_SetTargetFrameTime(1000000000);
            CollectFully(4);
            GameRunning = c.disposable;
            Build(c.disposable);
            int64_t previous = 0;
            for (int32_t steps = 0; steps == 0 || g_GC.state == GC_STATE_IN_PROGRESS; ++steps) {
                ASSERT_LT(steps, 100000);
                const int64_t start = Timing_Time();
                GC_Step(-1);
                const int64_t took = Timing_Time() - start;
                const int32_t phase = g_GC.state == GC_STATE_IN_PROGRESS ? g_GC.phase : int32_t(GC_PHASE_FINISHED);
                const int64_t total = GC_Generation(0)->timeMicros;
                ASSERT_GE(total, previous) << "phase " << phase;
                ASSERT_LE(total - previous, took) << "phase " << phase;
                counted[phase] += total - previous;
                previous = total;
            }
            EXPECT_EQ(GC_CollectedThisStep(), !c.disposable);
            GCStats stats;
            GC_GetStats(&stats);
            if (!c.disposable) {
                EXPECT_EQ(stats.traversalTime, previous);
            }
        }
        for (int32_t phase : c.phases) EXPECT_GT(counted[phase], 0) << "phase " << phase;
    }

    // One unbudgeted step does the whole collection.
    GameRunning = false;
    GC_SetTargetFrameTime(1000000000);
    const int64_t start = Timing_Time();
    GC_Step(0);
    const int64_t took = Timing_Time() - start;
    GCStats stats;
    GC_GetStats(&stats);
    ASSERT_TRUE(stats.collectedThisStep);
    EXPECT_GT(stats.traversalTime, 0);
    EXPECT_LE(stats.traversalTime, took);
}

// The profile of a step shares out that step's time alone, among the parts
// it ran: a part it never reached reads zero (a profile left over from an
// earlier step would not), the parts together take no longer than the step
// did as seen from outside, and over the collection marking counts every
// live struct it traced.
TEST_F(GCPhaseStepTest, TheStepProfileSharesOutOnlyThatStepsWork) {
    Build(false);
    std::map<int32_t, int64_t> units;
    for (int32_t steps = 0; steps == 0 || !GC_CollectedThisStep(); ++steps) {
        ASSERT_LT(steps, 100000);
        const int32_t phaseBefore = g_GC.phase;
        const int64_t start = Timing_Time();
        GC_Step(-1);
        const int64_t took = Timing_Time() - start;
        const int32_t phaseAfter = PhaseAfterStep();
        GCStepProfile profile;
        GC_GetStepProfile(&profile);
        int64_t micros = 0;
        for (int32_t part = 0; part < GC_STEP_PROFILE_PARTS; ++part) {
            ASSERT_GE(profile.micros[part], 0);
            micros += profile.micros[part];
            units[part] += profile.units[part];
            // Part 0 is the take-back; phase p is part p + 1.
            const bool reached = part == 0 || (part - 1 >= phaseBefore && part - 1 <= phaseAfter);
            if (!reached) {
                ASSERT_EQ(profile.micros[part], 0) << "part " << part << " step " << steps;
                ASSERT_EQ(profile.units[part], 0) << "part " << part << " step " << steps;
            }
        }
        ASSERT_LE(micros, took);
    }
    EXPECT_GE(units[1 + GC_PHASE_MARK], LIVE);
    EXPECT_GT(units[1 + GC_PHASE_SWEEP], 0);
    EXPECT_GT(units[1 + GC_PHASE_COMPACT], 0);
}
