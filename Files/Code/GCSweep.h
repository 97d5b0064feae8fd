#pragma once
// The parts of a collection that run once marking is complete.
#include <cstdint>

struct GCSweepResult {
    int32_t survivors;
    int32_t freed;
};

// Runs the "@@Dispose@@" handlers of the unmarked objects of the range that
// were not disposed yet; true when any ran (the collection then starts over).
bool GCSweep_RunDisposeHandlers(int32_t index);
// Frees (or hands to the collector thread) every unmarked object of
// generation <= index in the collection's slot range.
GCSweepResult GCSweep_Sweep(int32_t index);
// Moves the remembered sets of generations index - 2 .. 0 one generation up.
void GCSweep_PromoteRememberedSets(int32_t index);
// Slides the objects of generations 0..index to the low end of their slot
// range, raising those below index - 1 by one generation.
void GCSweep_CompactAndPromote(int32_t index);
void GCSweep_RecordStatistics(int32_t index, int32_t step, int32_t freed);
