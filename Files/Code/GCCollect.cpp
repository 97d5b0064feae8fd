// One collection of generations 0 to i, spread over steps: marking from the
// remembered set and the root list, then (once marking is done and the
// collector thread is idle) dispose handlers, sweep, promotion and
// compaction, each phase going on from where the previous step left it,
// under the step's time budget. A step runs the phases in turn until one
// runs out of budget or the collection ends.
#include <algorithm>
#include <climits>

#include "Files/Code/GCCollector.h"
#include "Files/Code/GCCompaction.h"
#include "Files/Code/GCGeneration.h"
#include "Files/Code/GCHooks.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/GCRememberedJoin.h"
#include "Files/Code/GCSweep.h"
#include "Files/Instance/GCObjectContainer.h"
#include "Files/Instance/ZZObjectBase.h"

namespace {
// A budgeted step of the phases after marking does at least this many work
// units per object of the marking's work estimate (as it was when marking
// ended), so that sweeping and compaction keep pace with allocation as
// marking does.
constexpr float UNITS_PER_ESTIMATED_OBJECT = 32.0f;
// A collection visits every slot of its range and traces what survives in
// it: at the allocation's pace alone, a collection of a large heap takes
// hundreds of frames, during which the young garbage of every frame piles up
// (no other collection can run meanwhile). A step therefore also does its
// share of finishing the collection in about this many steps, so that the
// garbage made during a collection stays a fraction of the heap. Either pace
// is held to the step ceiling.
constexpr float COLLECTION_STEPS = 60.0f;
// A budgeted step that goes on with a collection also owes twice the work of
// freeing every object made since the step before (as the sweeps to come
// will free it): the live count the work estimate follows hardly grows while
// a collection frees as much as is made, so a sweep held to that estimate
// stays as far behind a game making thousands of objects a frame as it fell,
// and the dead objects it has not reached yet pile up. Twice the freeing
// catches up instead. A collection that begins in the step after the last
// one ended owes for what was made in between as well: under such churn a
// collection can mark and begin its sweep in its first step, and a sweep that
// owed nothing there left the objects made before the next step few swept
// slots, so they went above its range and compaction chased them up the
// table. (Otherwise what was made before a collection began is its range,
// paced as the range is.)
//
// The same share bounds what a step does past its ceiling (a sweep left a
// small remainder of its range also finishes it, see GCSweep.cpp): the work
// estimate follows the growth of the live count, and a backlog (a thread
// starved of the processor, the collector off for a while) grows it by
// everything not freed yet, so that steps held to it took many times the
// allocation's share, a step of milliseconds each until the estimate decayed.
constexpr int64_t OWED_FREES_PER_OBJECT_MADE = 2;
// Marking past the ceiling is held likewise, to this many objects traced
// for every object made since the step before: a game's new instances are
// roots, each traced and its registration taken at every step, and marking
// must get ahead of them to end.
constexpr int64_t TRACED_PER_OBJECT_MADE = 4;
// Table entries of the remembered set walked between two traces of the
// queue: small enough that a step overshoots its deadline by little.
constexpr uint32_t WALK_SLICE_ENTRIES = 4096;
// Walking this many entries costs about as much as tracing one object.
constexpr uint32_t WALK_ENTRIES_PER_OBJECT = 16;
// Late registrations of the root container taken between two traces of the
// queue, and how many of them cost about as much as tracing one object (each
// reads an instance, most of them destroyed since and out of the cache).
constexpr int32_t ADDED_SLICE_ENTRIES = 1024;
constexpr int32_t ADDED_ENTRIES_PER_OBJECT = 4;
// A game registers about as many instances a step as it makes objects: a
// step takes at least this many entries per object made since the step
// before (when it gets as far), so that what is left shrinks at every step
// and marking ends.
constexpr int64_t ADDED_ENTRIES_PER_OBJECT_MADE = 2;
// Dead objects left waiting for a busy collector thread, in steps' worth of
// objects made (and at least a block's worth, for a game making few): the
// main thread frees those beyond the bound whatever the time. A thread that
// keeps up holds one step's worth as a step ends, the batch just handed to
// it: what waits beyond is lag. The memory manager's pools and the system
// allocator keep the most the heap ever held for the rest of the run, so
// the bound is that step's worth: a frame's lag costs the main thread the
// freeing of a step's objects (milliseconds at 30,000 objects, some 8 MB, a
// frame) rather than raising the level for good, and a thread starved of
// the processor costs it the freeing of what the game makes. Two steps'
// worth freed until the ceiling and six whatever the time raised the level
// of an hour's run by some 40 % under a busy machine's lags.
constexpr int64_t BEHIND_STEPS = 1;
constexpr int64_t BEHIND_LEAST = GCDeadBlock::CAPACITY;
// The share of the waiting holders a step deletes even past its ceiling:
// a backlog goes within some tens of steps, a few thousand a step at most
// for a game making ten thousand arrays a frame.
constexpr int32_t BEHIND_HOLDERS_SHARE = 8;

int32_t BehindBound(int64_t made) {
    const int64_t decayed = g_GC.recentMade - g_GC.recentMade / 16;
    g_GC.recentMade = made > decayed ? made : decayed;
    return static_cast<int32_t>(std::clamp(g_GC.recentMade * BEHIND_STEPS, BEHIND_LEAST, int64_t{INT32_MAX / 2}));
}

void BeginCollection(int32_t index) {
    g_GC.index = index;
    ++g_GC.epoch;
    GC_Generation(index)->timeMicros = 0;
    int32_t low = INT_MAX, highest = -1;
    for (int32_t g = 0; g <= index; ++g) {
        const GCGeneration* generation = GC_Generation(g);
        if (generation->lowestSlot < low) low = generation->lowestSlot;
        if (generation->highestSlot > highest) highest = generation->highestSlot;
    }
    if (highest < 0) {
        g_GC.low = g_GC.high = 0;
    } else {
        g_GC.low = low;
        g_GC.high = highest + 1;
    }
    g_GC.reserveLow = g_GC.low;
    g_GC.reserveHigh = g_GC.high;
    g_GC.rangePace = static_cast<float>(g_GC.high - g_GC.low) / COLLECTION_STEPS;
    GCMarkBits_ClearRange(g_GC.low, g_GC.high);
    GCSweep_BeginCollection();
    GCGrey_Reset();
    g_GC.state = GC_STATE_IN_PROGRESS;
    g_GC.phase = GC_PHASE_MARK;
    g_GC.marked = 0;
    g_GC.followed = index;
    // The remembered set can hold hundreds of thousands of members: they go
    // on the queue a slice at a time as marking proceeds (GCRememberedSet's
    // walk keeps track of members that move while scripts run in between).
    // They go as they are, and are first looked at when traced, under the budget.
    g_GC.walking = GC_Generation(index)->remembered;
    g_GC.walking->BeginWalk(GCGrey_QueueUnlooked);
    // Once per collection: what is stored into a container later goes
    // through its proxy's write barrier.
    GC_MarkDataStructures();
}

// The root container is a root of every collection, not only of those that
// reach it through the global object: what it holds is never remembered, so
// that an object it lets go of is collected by the next collection of the
// object's generation.
void QueueRootList(int32_t index) {
    GCGeneration* generation = GC_Generation(index);
    generation->ClearObjectList();
    if (GCObjectContainer* container = GCRootContainer_Get()) generation->AddObject(container, true);
    GCRoots_Enumerate(index);
    for (int32_t r = 0; r < generation->objectCount; ++r)
        ZZObjectBase::QueueMark(generation->objects[r], nullptr, true);
}

void UpdateWorkEstimate() {
    const int32_t live = g_GCTable.live;
    if (g_GC.previousLive >= 0) {
        int32_t growth = live - g_GC.previousLive;
        if (growth < 0) growth = 0;
        g_GC.workEstimate = 0.02f * 3.0f * static_cast<float>(growth) + 0.98f * g_GC.workEstimate;
    }
    g_GC.previousLive = live;
}

void AddStepTime(int32_t index) { GC_Generation(index)->timeMicros += GC_Clock() - g_GC.stepStart; }

void EndWalk() {
    if (g_GC.walking) g_GC.walking->EndWalk();
    g_GC.walking = nullptr;
}

void EndCollection() {
    EndWalk();
    GCGrey_Reset();
    GCGrey_Trim();
    g_GC.state = GC_STATE_IDLE;
    g_GC.phase = GC_PHASE_MARK;
    g_GC.followed = GC_ALL_GENERATIONS;
    g_GC.low = g_GC.high = 0;
    g_GC.reserveLow = g_GC.reserveHigh = 0;
    // The pace of this collection's phases after marking: the next
    // collection derives its own when its marking ends.
    g_GC.freeingPace = 0.0f;
}

// Until the sweep begins, every step takes the roots again and traces what
// they, the remembered set and the write barrier queued. Marking is complete
// only once the whole remembered set has been walked and traced. False when
// the budget ran out.
bool MarkStep(int32_t index, bool noBudget) {
    QueueRootList(index);
    const int64_t takeOwed = g_GC.stepMadeOwed * ADDED_ENTRIES_PER_OBJECT_MADE;
    int64_t takenThisStep = 0;
    for (;;) {
        if (!GCGrey_Trace(!noBudget)) return false;
        if (!g_GC.walking) {
            // Marking ends only once the trace found nothing grey after a
            // take that found nothing left.
            const int32_t taken = GCRootContainer_QueueAdded(ADDED_SLICE_ENTRIES);
            if (taken == 0) return true;
            g_GC.tracedThisStep += (taken + ADDED_ENTRIES_PER_OBJECT - 1) / ADDED_ENTRIES_PER_OBJECT;
            takenThisStep += taken;
            if (takenThisStep < takeOwed) continue;
        } else {
            if (g_GC.walking->WalkSlice(WALK_SLICE_ENTRIES)) g_GC.walking = nullptr;
            // A sparse set queues little per slice: walking it counts too.
            g_GC.tracedThisStep += WALK_SLICE_ENTRIES / WALK_ENTRIES_PER_OBJECT;
        }
        if (!noBudget && GC_StepOver(g_GC.tracedThisStep, static_cast<int64_t>(g_GC.stepMinimum), g_GC.markFloor))
            return false;
    }
}

// Marking is complete. An idle collector thread has what it left taken back
// first, and the dead objects earlier sweeps listed while it was busy go to
// it now. A thread still busy (starved of the processor: a busy machine, or
// pinned beside the main thread) is not waited for: the sweep lists its dead
// objects as ever, and they go to the thread once it has caught up. Freeing
// them here instead costs the main thread about eight times what listing
// them does: a step that did so after waiting for the thread took many
// milliseconds, and the garbage of the frames it waited piled up meanwhile.
// False when a budgeted step ran out of budget taking back.
bool EndMarking(bool noBudget, GCBudget& budget) {
    if (noBudget)
        GCThread_WaitAndFlush();
    else if (GCThread_Idle() && g_GC.multithreaded && !GCHandOver_FlushSlice(budget))
        return false;
    GCHandOver_SubmitPending();
    if (g_GC.requestedMultithreaded != g_GC.multithreaded && GCThread_Idle() && g_GCHandOver.batchSize == 0 &&
        g_GCHandOver.count == 0) {
        g_GC.multithreaded = g_GC.requestedMultithreaded;
        if (!g_GC.multithreaded) GCHandOver_DeleteHolders();
    }
    g_GC.freeingPace = g_GC.stepMinimum;
    // The range now holds what marking admitted: nothing new may land in it.
    g_GC.reserveHigh = g_GC.high;
    g_GC.phase = GC_PHASE_DISPOSE;
    g_GC.cursor = g_GC.low;
    g_GC.disposeRan = false;
    return true;
}

// The sweep's dead objects go to the thread as one more batch, or wait for
// it to catch up; when a threaded sweep found none, the thread did no work
// for this collection.
void HandOverLastBatch() {
    if (!g_GC.sweepThreaded) return;
    if (g_GCHandOver.count == 0)
        g_GCHandOver.workTime.store(0, std::memory_order_relaxed);
    else
        GCHandOver_SubmitPending();
}

// Compaction follows once the remembered sets have moved up, when the
// collection promotes or what it kept is spread thinly over its range; else
// the collected generations' ranges shrink to what they kept, and the work
// is done.
void BeginCompactionOrFinish(int32_t index) {
    if (index > 1 || !GCSweep_KeptDense(index)) {
        GCCompaction_Begin(index);
        return;
    }
    GCSweep_SetKeptRanges(index);
    g_GC.phase = GC_PHASE_FINISHED;
}

// What one phase's share of a step reports.
enum class PhaseResult {
    Done,         // the phase is over: g_GC.phase (or g_GC.state) says what follows
    OutOfBudget,  // the budget ran out: the next step goes on where this one stopped
};

struct PhaseStep {
    int32_t index;
    bool noBudget;
    // The phase goes on from an earlier step: scripts have run since.
    bool resuming;
    GCBudget& budget;
};

PhaseResult MarkPhase(const PhaseStep& step) {
    if (!MarkStep(step.index, step.noBudget)) return PhaseResult::OutOfBudget;
    return EndMarking(step.noBudget, step.budget) ? PhaseResult::Done : PhaseResult::OutOfBudget;
}

PhaseResult DisposePhase(const PhaseStep& step) {
    // Handlers that ran in an earlier step, and scripts since, may have made
    // objects reachable: marking catches up before any more handlers run.
    if (step.resuming && !MarkStep(step.index, step.noBudget)) return PhaseResult::OutOfBudget;
    if (!GCSweep_DisposeSlice(step.index, step.budget)) return PhaseResult::OutOfBudget;
    if (g_GC.disposeRan) {
        // The next step starts over, so that objects a handler made
        // reachable again survive.
        EndCollection();
        g_GC.state = GC_STATE_DISPOSED;
        return PhaseResult::Done;
    }
    GCSweep_BeginSweep();
    // The sweep's first slice owes its own share, whatever marking took of
    // the step: the objects made before the next step take the slots it has
    // swept, and those it has not freed yet go above the range instead,
    // stretching the young generation's range (and compacting it back would
    // chase the objects made meanwhile).
    const int64_t owed = step.budget.done + g_GC.stepOwed;
    if (step.budget.floor < owed) step.budget.floor = owed;
    if (step.budget.minimum < owed) step.budget.minimum = owed;
    return PhaseResult::Done;
}

PhaseResult SweepPhase(const PhaseStep& step) {
    // Nothing should turn grey once marking is done; should anything
    // have been queued, it is kept alive rather than freed.
    GCGrey_Trace(false);
    if (!GCSweep_SweepSlice(step.index, step.budget)) return PhaseResult::OutOfBudget;
    HandOverLastBatch();
    if (!GCJoin_PromoteRememberedSets(step.index)) BeginCompactionOrFinish(step.index);
    return PhaseResult::Done;
}

PhaseResult JoinPhase(const PhaseStep& step) {
    // A join into a new set goes on from the next budgeted step: the
    // collector thread is left a frame to make the set's table, which such a
    // step never waits for, and the step that ended the sweep has had its share.
    if (!step.resuming && !step.noBudget && (g_GC.joinAwaitingTable || g_GC.joinInto))
        return PhaseResult::OutOfBudget;
    if (!GCJoin_Slice(step.budget)) return PhaseResult::OutOfBudget;
    BeginCompactionOrFinish(step.index);
    return PhaseResult::Done;
}

PhaseResult CompactPhase(const PhaseStep& step) {
    // The step owes its share of the compaction in moves, which cost more
    // than frees: held to the freeing's share, the compaction of a game
    // making thousands of objects a frame fell behind the objects made
    // meanwhile, and no collection freed anything until it ended.
    const int64_t owed = step.budget.done + g_GC.stepMadeOwed * OWED_FREES_PER_OBJECT_MADE * GC_MOVE_UNITS;
    if (step.budget.floor < owed) step.budget.floor = owed;
    if (step.budget.minimum < owed) step.budget.minimum = owed;
    if (!GCCompaction_Slice(step.index, step.budget)) return PhaseResult::OutOfBudget;
    g_GC.phase = GC_PHASE_FINISHED;
    return PhaseResult::Done;
}

// Indexed by GCPhase.
using PhaseFunction = PhaseResult (*)(const PhaseStep&);
constexpr PhaseFunction PHASES[] = {MarkPhase, DisposePhase, SweepPhase, JoinPhase, CompactPhase};
static_assert(sizeof(PHASES) / sizeof(PHASES[0]) == GC_PHASE_FINISHED);
static_assert(GC_STEP_PROFILE_PARTS == 1 + GC_PHASE_FINISHED);

// Counts a part of the step in its profile (parts: the take-back, then the phases).
void AddToProfile(int32_t part, int64_t start, int64_t units) {
    g_GC.profile.micros[part] += GC_Clock() - start;
    g_GC.profile.units[part] += units;
}

// The thread's last batch is taken back as soon as it is done, so that
// its objects and cells can be reused before the next sweep, and what the
// sweeps listed while it was busy is handed to it.
PhaseResult TakeBackLastBatch(GCBudget& budget) {
    if (g_GC.phase == GC_PHASE_SWEEP) return PhaseResult::Done;
    if (g_GCHandOver.batchSize > 0 && GCThread_Idle() && !GCHandOver_FlushSlice(budget))
        return PhaseResult::OutOfBudget;
    GCHandOver_SubmitPending();
    return PhaseResult::Done;
}
}  // namespace

bool GC_StepOver(int64_t done, int64_t minimum, int64_t floor) {
    const int64_t now = GC_Clock();
    return (now >= g_GC.ceiling && done >= floor) || (done >= minimum && now >= g_GC.deadline);
}

bool GCBudget::CheckClock() {
    checked = done;
    return GC_StepOver(done, minimum, floor);
}

void GC_CollectGenerations(int32_t index, int32_t step, bool noBudget) {
    if (index < 0 || index >= GC_GENERATION_COUNT) return;
    if (!GCTable_Ensure()) return;
    if (g_GC.state == GC_STATE_DISPOSED) g_GC.state = GC_STATE_IDLE;
    const bool continuing = g_GC.state == GC_STATE_IN_PROGRESS;
    if (!GCMarkBits_Prepare()) return;
    g_GC.stepStart = GC_Clock();
    g_GC.tracedThisStep = 0;
    g_GC.deadline = g_GC.stepStart + g_GC.budget;
    g_GC.ceiling = g_GC.stepStart + (g_GC.budget > g_GC.ceilingAfter ? g_GC.budget : g_GC.ceilingAfter);
    if (!continuing) BeginCollection(index);
    index = g_GC.index;
    UpdateWorkEstimate();
    g_GC.stepMinimum = g_GC.workEstimate > g_GC.rangePace ? g_GC.workEstimate : g_GC.rangePace;
    const float pace = g_GC.stepMinimum > g_GC.freeingPace ? g_GC.stepMinimum : g_GC.freeingPace;
    const bool followsOn = continuing || g_GC.endedLastStep;
    g_GC.endedLastStep = false;
    const int64_t made = g_GCTable.made - g_GC.madeAtLastStep;
    const int64_t slice = made * OWED_FREES_PER_OBJECT_MADE * GCSweep_FreeUnits();
    const int64_t owed = followsOn ? slice : 0;
    g_GC.stepMadeOwed = followsOn ? made : 0;
    g_GC.madeAtLastStep = g_GCTable.made;
    g_GC.stepOwed = owed;
    const auto minimum = static_cast<int64_t>(pace * UNITS_PER_ESTIMATED_OBJECT);
    auto floor = static_cast<int64_t>(g_GC.workEstimate * UNITS_PER_ESTIMATED_OBJECT);
    if (floor > slice) floor = slice;
    if (floor < owed) floor = owed;
    g_GC.markFloor = static_cast<int64_t>(g_GC.workEstimate);
    if (g_GC.markFloor > made * TRACED_PER_OBJECT_MADE) g_GC.markFloor = made * TRACED_PER_OBJECT_MADE;
    GCBudget budget{!noBudget, minimum > owed ? minimum : owed, floor};
    g_GC.profile = GCStepProfile{};
    int64_t partStart = GC_Clock();
    PhaseResult result = TakeBackLastBatch(budget);
    AddToProfile(0, partStart, budget.done);
    bool resuming = true;
    while (result == PhaseResult::Done && g_GC.state == GC_STATE_IN_PROGRESS && g_GC.phase != GC_PHASE_FINISHED) {
        const int32_t phase = g_GC.phase;
        const int64_t units = budget.done + g_GC.tracedThisStep;
        partStart = GC_Clock();
        result = PHASES[phase](PhaseStep{index, noBudget, resuming, budget});
        AddToProfile(1 + phase, partStart, budget.done + g_GC.tracedThisStep - units);
        resuming = false;
    }
    if (!noBudget) {
        // The thread's batch and the list the sweeps fill meanwhile are a
        // step's each: what waits beyond is the thread falling behind. The
        // holders freed here are deleted at least as fast as they are freed,
        // and a share of those still waiting with them: steps that reach
        // their ceiling (a core shared with the thread) deleted none beyond,
        // and the holders of a lag waited, with their arrays, until the next.
        partStart = GC_Clock();
        const int64_t before = budget.done;
        const int32_t holders = GCHandOver_FreeBehind(budget, BehindBound(made));
        GCHandOver_DeleteBehindHolders(&budget, holders + GCHandOver_BehindHoldersWaiting() / BEHIND_HOLDERS_SHARE);
        AddToProfile(0, partStart, budget.done - before);
    }
    // The one place a step's time is counted, whichever phase ended it.
    AddStepTime(index);
    if (g_GC.state != GC_STATE_IN_PROGRESS || g_GC.phase != GC_PHASE_FINISHED) return;
    GCSweep_RecordStatistics(index, step, g_GC.freed);
    EndCollection();
    GCTable_GiveBackTop(made);
    g_GC.collectedThisStep = true;
    g_GC.endedLastStep = !noBudget;
}

void GC_FinishCollection() {
    if (g_GC.state != GC_STATE_IN_PROGRESS) return;
    if (g_GC.phase >= GC_PHASE_SWEEP) {
        GC_CollectGenerations(g_GC.index, g_GC.stepCounter, true);
        return;
    }
    EndCollection();
}
