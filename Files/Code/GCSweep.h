#pragma once
// The parts of a collection that free what marking left unmarked: the dispose
// handlers, then the sweep. Each slice goes on from the collection's cursor
// and returns false when the step's budget ran out before its phase was done.
#include <cstdint>

#include "Files/Code/GCHooks.h"

struct GCBudget;

// What the dispose handlers and the sweep keep between their steps (besides
// the collection's cursor).
struct GCSweepState {
    int32_t survivors = 0;
    int32_t freed = 0;
    bool disposeRan = false;
    bool sweepThreaded = false;  // this sweep hands its dead objects to the thread
    // Where the collected generations' objects are once the sweep is done:
    // the survivors it passed and what was made since the collection began
    // outside what it sweeps, by generation. They are the generations' slot
    // ranges when no compaction follows.
    int32_t keptLowest[GC_GENERATION_COUNT] = {};
    int32_t keptHighest[GC_GENERATION_COUNT] = {};
    int32_t madeKept = 0;  // objects made so, of any generation
    // The swept slots new objects take first, in slot order: [reuseFrom,
    // reuseEnd), the lowest a new object may still find free up to where a
    // young sweep has reached (its whole range once it is done). The window
    // outlasts the collection: new objects made after it ends fill the slots
    // it freed, close above what it kept, until they run out.
    int32_t reuseFrom = 0;
    int32_t reuseEnd = 0;
};

// Work units of freeing one dead object (visiting a slot is one): listing it
// for the collector thread, which reads most dead objects not at all, or
// freeing it here, which reads it, its member map and cells and gives them
// back: three to eight times as much by our measurements, the upper figure
// taken so that a step freeing here stays within its time.
constexpr int32_t GC_LIST_UNITS = 16;
constexpr int32_t GC_FREE_HERE_UNITS = 128;
// What freeing a dead object costs the sweeps to come, as they will free it:
// the visit of its slot and its listing or freeing.
int32_t GCSweep_FreeUnits();

// Starts the record of where the collection's objects are kept.
void GCSweep_BeginCollection();
// Records a new object's slot while a collection other than its compaction
// runs, unless marking admitted it into the range the sweep visits.
void GCSweep_NoteNewObject(int32_t generation, int32_t slot);
// Whether the objects kept lie close enough together that compaction would
// gain little: they fill at least half the span of the generations' ranges.
bool GCSweep_KeptDense(int32_t index);
// Gives generations 0..index the ranges of what they kept.
void GCSweep_SetKeptRanges(int32_t index);

// Runs the "@@Dispose@@" handlers of the unmarked objects of the range that
// were not disposed yet (g_GC.disposeRan records whether any ran).
bool GCSweep_DisposeSlice(int32_t index, GCBudget& budget);
// Frees (or hands to the collector thread) the unmarked objects of
// generation <= index, counting survivors and freed objects. In a young
// collection (index <= 1) the slots it has passed go to new objects: it
// never visits them again.
void GCSweep_BeginSweep();
bool GCSweep_SweepSlice(int32_t index, GCBudget& budget);
// The completed collection's counts, in the record of generation index.
void GCSweep_RecordStatistics(int32_t index, int32_t step, int32_t freed);
