#pragma once
// The parts of bench_paths. A part is a file of this folder with a static
// registration; the driver runs them in name order after loading paths.game
// and starting its room.
#include <chrono>
#include <string>

using PathsBenchRun = void (*)();

struct PathsBenchPart {
    PathsBenchPart(const char* name, PathsBenchRun run);
};

inline double PathsBench_Micros(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One line of the shared table: what was timed, its size, our time and the
// peer's (means in microseconds) and their ratio.
void PathsBench_Row(const std::string& work, long count, double ours, double peer);
