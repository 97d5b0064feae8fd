#pragma once
// The garbage collector: generational, incremental mark and sweep under a
// per-frame time budget, with a background "GC Thread" that frees what the
// main thread found dead. It runs only between script executions: one step
// per frame, a full collection at game end, restart and shutdown.
#include <cstdint>

struct RValue;
class ZZObjectBase;
struct RValueArray;

// One collector step: -1 = the frame loop's automatic, budgeted step;
// 0 to 4 = an unbudgeted collection of generations 0 to that index.
void GC_Step(int32_t generation);
// Full collection of every generation with the collector enabled for its
// duration (restart and shutdown); nothing under -headless.
void GC_Collect();
// The collection proper; indices above 4 do nothing.
void GC_CollectGenerations(int32_t index, int32_t step, bool noBudget);
// Ends the collection in progress: one still marking or running dispose
// handlers is abandoned, one that has begun freeing is finished unbudgeted.
void GC_FinishCollection();

// gc_collect: the next step runs an unbudgeted collection of generations 0 to 3.
void GC_RequestCollect();
// gc_enable / gc_is_enabled (off under -headless).
void GC_Enable(bool enabled);
bool GC_IsEnabled();
// gc_target_frame_time / gc_get_target_frame_time, in microseconds (negative stores 0).
void GC_SetTargetFrameTime(int64_t microseconds);
int64_t GC_GetTargetFrameTime();
// Asks for the collector thread to be used or not; applied between collections.
void GC_SetMultithreaded(bool multithreaded);
bool GC_IsMultithreaded();

struct GCStats {
    int32_t objectsTouched;      // marked count of the last completed generation
    int32_t objectsCollected;    // freed count of the last completed generation
    int64_t traversalTime;       // that generation's collection time, microseconds
    int64_t collectionTime;      // the collector thread's time freeing the last collection, microseconds
    int32_t frame;               // the step counter
    int32_t generationCollected; // the last completed generation (-1 none)
    int32_t generationCount;     // 5
    int32_t liveObjects[5];      // live objects per generation
    int32_t markedSoFar;         // objects marked by the collection in progress
    bool collectedThisStep;      // the last step completed a collection
    int32_t state;               // 0 idle, 1 collection in progress, 2 dispose handlers ran
    int32_t phase;               // in progress: 0 marking, 1 dispose handlers, 2 sweep, 3 remembered sets
                                 // joining, 4 compaction
    int32_t nextTarget;          // generation the next automatic step collects
    float workEstimate;          // least number of objects a budgeted step traces
};
void GC_GetStats(GCStats* out);
// Whether the last step completed a collection (cheap; GC_GetStats counts objects).
bool GC_CollectedThisStep();

// Where the last step's time went: taking back what the collector thread
// left, then each phase of the collection in turn (marking, dispose
// handlers, sweep, remembered sets joining, compaction), in microseconds of
// the runner's clock and in work units (marking counts objects traced, the
// others the units their budget counts).
constexpr int32_t GC_STEP_PROFILE_PARTS = 6;
struct GCStepProfile {
    int64_t micros[GC_STEP_PROFILE_PARTS];
    int64_t units[GC_STEP_PROFILE_PARTS];
};
void GC_GetStepProfile(GCStepProfile* out);

// Removes an object from the remembered sets of generations 0 to its own.
void GC_ForgetObject(ZZObjectBase* object);
// The live object in the collector's table at exactly that address, or null;
// nothing at the address is read unless the table holds it (the debugger
// names objects by addresses a client sends back).
ZZObjectBase* GC_FindLiveObject(uintptr_t address);
// The record of a live array holder whose record is at that address, or null.
RValueArray* GC_FindLiveArray(uintptr_t address);

// Roots held outside script objects, which no object refers to (for instance
// the VM's stack and frames while code runs). An enumerator is called at
// every collector step and names its roots with GC_AddRoot / GC_AddRootValue.
using GCRootEnumerator = void (*)(void* context);
void GC_RegisterRootEnumerator(GCRootEnumerator enumerator, void* context);
void GC_UnregisterRootEnumerator(GCRootEnumerator enumerator, void* context);
void GC_AddRoot(ZZObjectBase* object);
// The object an array, object or accessor value refers to becomes a root.
void GC_AddRootValue(const RValue* value);

// The loader's step once the global object exists: makes the root container,
// stores it in the global object as "@@ObjectContainer@@" and, when the
// collector is enabled, remembers the global object in generation 4 and
// starts the collector thread.
void GC_SetupRoots(ZZObjectBase* globalObject);
// Starts the "GC Thread" once; it runs until the process ends.
void GC_StartThread();
// Main thread, with the collector thread idle: takes back what it released.
void GC_FlushDeferredLists();
// Shutdown steps: wait for the thread and flush, then reset the generations /
// forget the process-wide roots.
void GC_DisposeAndReset();
void GC_ReleaseAll();
