#pragma once
// The resource report of debug_event("ResourceCounts"): how many of each
// kind of runtime resource exist, read from the tables of the subsystems
// that own them. Written by world-side code, which knows rooms, timelines,
// particles and motion grids.
class ZZObjectBase;

// Adds every figure to the result struct as an integer member and, unless
// quiet, prints the report on the runner console.
void Debug_ReportResourceCounts(ZZObjectBase* result, bool quiet);
