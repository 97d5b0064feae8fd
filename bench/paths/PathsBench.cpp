// Path benchmark driver (not a test): loads paths.game, starts its room and
// runs every registered part.
//
// usage: bench_paths [DIRECTORY]   (the directory of paths.game)
#include "bench/paths/PathsBench.h"

#include <cstdio>
#include <map>

#include "Files/Run/Run.h"
#include "Files/Room/Room.h"
#include "bench/support/BenchGame.h"

namespace {

// The map is a function-local static, built on the first call, so registrations made by static
// constructors in other source files find it ready whatever order those files initialise in.
std::map<std::string, PathsBenchRun>& Parts() {
    static std::map<std::string, PathsBenchRun> parts;
    return parts;
}

}  // namespace

// Assignment means a repeated name replaces the earlier part, and which one stays then depends on
// initialisation order.
PathsBenchPart::PathsBenchPart(const char* name, PathsBenchRun run) { Parts()[name] = run; }

void PathsBench_Row(const std::string& work, long count, double ours, double peer) {
    // A peer time of zero or below prints a ratio of 0.00 instead of dividing; 30 against 20
    // prints 1.50.
    std::printf("%-44s %8ld %12.1f %12.1f %8.2f\n", work.c_str(), count, ours, peer, peer > 0 ? ours / peer : 0.0);
}

int main(int argc, char** argv) {
    const std::string directory = argc > 1 ? argv[1] : QX_BENCH_DIR;
    BenchGame_Start();
    if (!BenchGame_Load("bench_paths", directory + "/paths.game")) return 1;
    GameRunning = true;
    Run_StartGame();
    if (Run_Room == nullptr) {
        std::fprintf(stderr, "bench_paths: the benchmark room did not start\n");
        return 1;
    }
    std::printf("times are means in microseconds; ratio = ours / peer\n");
    std::printf("%-44s %8s %12s %12s %8s\n", "work", "count", "ours (us)", "peer (us)", "ratio");
    for (const auto& [name, run] : Parts()) run();
    return 0;
}
