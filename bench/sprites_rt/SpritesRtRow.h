#pragma once
// A row of the run-time sprite benchmark: a name and a function that runs its
// shapes and prints one line per shape. Rows register themselves from their
// own files (rows/*.cpp) with a static SpritesRtRow; they run in name order
// (the loading row, which needs no window, first).
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

struct SpritesRtRow {
    SpritesRtRow(const char* name, void (*run)());
};

// The window the drawing rows draw in, opened by the first row that asks
// and closed when the program ends; false (the reason printed) when there is
// no X display or the graphics do not start, and the row is skipped.
bool SpritesRt_OpenWindow();

// Seconds of the best of `rounds` runs of `work`, and of its `twin`, the two
// taken in turn so that a change in the machine's load falls on both.
struct SpritesRtPair {
    double work, twin;
};
inline SpritesRtPair SpritesRt_BestPair(int rounds, const std::function<void()>& work,
                                        const std::function<void()>& twin) {
    const auto seconds = [](const std::function<void()>& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    SpritesRtPair best{1e30, 1e30};
    for (int r = 0; r < rounds; ++r) {
        best.twin = std::min(best.twin, seconds(twin));
        best.work = std::min(best.work, seconds(work));
    }
    return best;
}
