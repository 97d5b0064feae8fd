#pragma once
// Which generation the next automatic collection examines, chosen from the
// statistics of the collection that just completed.
#include <cstdint>

// Sets the collector's target after a completed collection of generations 0..t.
void GC_ChooseNextTarget(int32_t t);
