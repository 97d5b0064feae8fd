#pragma once
// Shared scaffolding of the graphics benchmarks: a window with the back end
// started on it, and frames run against the clock with GL's draw call either
// made or only counted.
#include <cstdint>
#include <functional>

// Opens a 640 x 480 window through the window layer and starts the graphics
// back end on it, with the runner console quiet and the runner no longer
// headless (a game loaded before keeps its state); false (with the reason on
// standard error, prefixed by `tool`) when there is no X display or the back
// end does not start.
bool BenchWindow_Open(const char* tool);
// Releases the graphics device and the window.
void BenchWindow_Close();

struct BenchFrames {
    double ms;          // the timed frames' wall-clock time
    int draws;          // draw calls the timed frames made
    int64_t newBlocks;  // memory-manager blocks held after them, less before
};

// Runs `frame` once to warm up (caches filled, the batch at its size), then
// `frames` times on the clock. Without `realDraws` GL's draw call only counts
// its calls, so rasterisation is not timed; with it the GL work is finished
// inside the timed stretch and the batch's flushes are the draws.
BenchFrames BenchFrames_Run(int frames, bool realDraws, const std::function<void()>& frame);
