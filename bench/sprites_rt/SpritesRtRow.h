#pragma once
// A row of the run-time sprite benchmark: a name and a function that runs its
// shapes and prints one line per shape. Rows register themselves from their
// own files (rows/*.cpp) with a static SpritesRtRow; they run in name order.
#include <chrono>
#include <functional>
#include <string>

struct SpritesRtRow {
    SpritesRtRow(const char* name, void (*run)());
};

// Seconds of the best of `rounds` runs of `work`.
inline double SpritesRt_Best(int rounds, const std::function<void()>& work) {
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s < best) best = s;
    }
    return best;
}
