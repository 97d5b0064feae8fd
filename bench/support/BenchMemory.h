#pragma once
// The process's resident memory as the kernel counts it, for the benchmarks
// that report how memory holds over a run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Resident set size in kilobytes; -1 when /proc cannot be read.
inline long Bench_ResidentKilobytes() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}
