#pragma once
// The parts of a collection that run once marking is complete. Each slice
// goes on from the collection's cursor and returns false when the step's
// budget ran out before its phase was done.
#include <cstdint>

struct GCBudget;

// Runs the "@@Dispose@@" handlers of the unmarked objects of the range that
// were not disposed yet (g_GC.disposeRan records whether any ran).
bool GCSweep_DisposeSlice(int32_t index, GCBudget& budget);
// Frees (or hands to the collector thread) the unmarked objects of
// generation <= index, counting survivors and freed objects.
void GCSweep_BeginSweep();
bool GCSweep_SweepSlice(int32_t index, GCBudget& budget);
// Moves the remembered sets of generations index - 2 .. 0 one generation up;
// the members of the highest of them join the set of index - 1 in slices.
void GCSweep_PromoteRememberedSets(int32_t index);
bool GCSweep_JoinSlice(GCBudget& budget);
// Completes the join at once (main thread).
void GCSweep_FinishJoin();
// Slides the objects of generations 0..index to the low end of their slot
// range, raising those below index - 1 by one generation.
void GCSweep_BeginCompaction(int32_t index);
bool GCSweep_CompactSlice(int32_t index, GCBudget& budget);
// Records a new object's slot when a compaction in progress has already
// passed it, so that its generation's range still holds it afterwards.
void GCSweep_NoteNewObject(int32_t generation, int32_t slot);
void GCSweep_RecordStatistics(int32_t index, int32_t step, int32_t freed);
