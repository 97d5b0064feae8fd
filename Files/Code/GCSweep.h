#pragma once
// The parts of a collection that free what marking left unmarked: the dispose
// handlers, then the sweep. Each slice goes on from the collection's cursor
// and returns false when the step's budget ran out before its phase was done.
#include <cstdint>

struct GCBudget;

// What the dispose handlers and the sweep keep between their steps (besides
// the collection's cursor).
struct GCSweepState {
    int32_t survivors = 0;
    int32_t freed = 0;
    bool disposeRan = false;
    bool sweepThreaded = false;  // this sweep hands its dead objects to the thread
};

// Runs the "@@Dispose@@" handlers of the unmarked objects of the range that
// were not disposed yet (g_GC.disposeRan records whether any ran).
bool GCSweep_DisposeSlice(int32_t index, GCBudget& budget);
// Frees (or hands to the collector thread) the unmarked objects of
// generation <= index, counting survivors and freed objects.
void GCSweep_BeginSweep();
bool GCSweep_SweepSlice(int32_t index, GCBudget& budget);
// The completed collection's counts, in the record of generation index.
void GCSweep_RecordStatistics(int32_t index, int32_t step, int32_t freed);
