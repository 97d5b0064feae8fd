#pragma once
// Timing shared by the benchmarks that compare loops on a shared machine:
// the thread's own CPU time, and loops run in turn, best run kept.
#include <time.h>

#include <functional>
#include <vector>

// The calling thread's CPU time in ns: on a busy machine, wall time would
// also count the time other processes had the core.
inline double Bench_ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Runs every loop once a round for `rounds` rounds, the loops in turn, so
// that a busy spell of the machine touches them alike, and gives each
// loop's least CPU time in ns, in the loops' order. Empty as soon as a loop
// returns false (its script failed). `untimed`, when given, runs before each
// loop outside its time (clearing up after the loop before it).
inline std::vector<double> Bench_LeastOfInterleaved(int rounds, const std::vector<std::function<bool()>>& loops,
                                                    const std::function<void()>& untimed = {}) {
    std::vector<double> least(loops.size(), -1);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < loops.size(); ++i) {
            if (untimed) untimed();
            const double start = Bench_ThreadCpuNs();
            if (!loops[i]()) return {};
            const double took = Bench_ThreadCpuNs() - start;
            if (least[i] < 0 || took < least[i]) least[i] = took;
        }
    }
    return least;
}
